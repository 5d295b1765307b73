/// \file
/// The modification of an attribute of an object: the base of the rendering
/// modification notifications.
#pragma once

#include "host/QORBaseUnknown.h"
#include "host/QORHostExport.h"
#include "host/QORMetaClass.h"
#include "host/QORModelNotification.h"

namespace znv {
namespace testing {
struct ObjectModelPeer;
}
} // namespace znv

/// What happened to the attribute. 2, a modification, is what a notification
/// built without an explicit kind carries.
enum QORAttributKind {
    QORAttributNone = 0,
    QORAttributCreated = 1,
    QORAttributModified = 2,
    QORAttributDeleted = 3
};

/// One element of the path from the model's root to a modified object; built
/// from a null object it is the empty path. The object is not owned.
class QORHOST_API QORPathElement {
public:
    /// An element referring to `object`, which is not owned; null: the empty path.
    explicit QORPathElement(const QORBaseUnknown* object);
    /// An element referring to the same object.
    QORPathElement(const QORPathElement&);
    QORPathElement& operator=(const QORPathElement&) = delete;
    virtual ~QORPathElement();

private:
    friend struct znv::testing::ObjectModelPeer;
    const QORBaseUnknown* m_Object;
};

/// The modification of an attribute of an object: the object, the interface
/// identifier, a handle, an attribute kind and a path.
class QORHOST_API QORModifyAttribut : public QORModify {
public:
    /// The object is not owned; the handle keeps its own reference; the
    /// identifier is kept by reference.
    QORModifyAttribut(QORBaseUnknown* object, QORBaseUnknown_var handle, const GUID& interfaceId,
                      QORAttributKind kind, QORPathElement path);
    /// The same members; the handle copy takes a further reference.
    QORModifyAttribut(const QORModifyAttribut&);
    ~QORModifyAttribut() override;

    /// The meta-object of QORModifyAttribut, a host class.
    static QORMetaClass* MetaObject();
    /// MetaObject() of the object's class.
    QORMetaClass* GetMetaObject() const override;
    /// The name of the object's class.
    const char* IsA() const override;
    /// Non-zero when the class or one up its meta-class chain has that name.
    int IsAKindOf(const char* className) const override;

protected:
    QORBaseUnknown_var m_Handle; ///< the handle, holding its own reference
    QORAttributKind m_Kind;      ///< what happened to the attribute

private:
    friend struct znv::testing::ObjectModelPeer;
    QORPathElement m_Path;
};
