/// \file
/// Run-time class descriptions, their registry and the object-model lock.
#pragma once

#include "host/QORHostExport.h"
#include "host/QORPlatformTypes.h"

#include <cstddef>

/// How a class takes part in the object model. 1 is the value for a class of
/// concrete objects, the only kind QORMoxShaders registers.
enum ENUMTypeOfClass { QORInterfaceClass = 0, QORImplementationClass = 1 };

/// The description of one class. Created once per class name by the registry
/// and owned by it; never copied, never freed. The class-identifier pointer and
/// the class-name pointer are the first two members, in that order.
class QORHOST_API QORMetaClass {
public:
    /// A description with these fields; the pointers are kept, not copied.
    QORMetaClass(const GUID* classId, const char* className, QORMetaClass* base,
                 ENUMTypeOfClass typeOfClass, const char* nullClassName, const char* framework,
                 std::size_t instanceSize) noexcept;
    QORMetaClass(const QORMetaClass&) = delete;
    QORMetaClass& operator=(const QORMetaClass&) = delete;

    /// The class identifier.
    const GUID& ClassId() const noexcept { return *m_ClassId; }
    /// The class name.
    const char* ClassName() const noexcept { return m_ClassName; }
    /// The meta-object named as base at registration; null for the root.
    QORMetaClass* GetBaseMetaObject() const noexcept { return m_Base; }
    /// The type of class given at registration.
    ENUMTypeOfClass GetTypeOfClass() const noexcept { return m_TypeOfClass; }
    /// The null-class name given at registration.
    const char* GetNullClassName() const noexcept { return m_NullClassName; }
    /// The framework name given at registration.
    const char* GetFramework() const noexcept { return m_Framework; }
    /// The instance size given at registration.
    std::size_t GetInstanceSize() const noexcept { return m_InstanceSize; }

    /// Non-zero when this class or one up its base chain has the given name;
    /// 0 for a null name.
    int IsAKindOf(const char* className) const;

private:
    const GUID* m_ClassId;
    const char* m_ClassName;
    QORMetaClass* m_Base;
    ENUMTypeOfClass m_TypeOfClass;
    const char* m_NullClassName;
    const char* m_Framework;
    std::size_t m_InstanceSize;
};

namespace znv {
namespace internal {

/// Holds the process-wide object-model lock from construction to destruction.
/// The lock is re-entrant: the holding thread may take it again.
class QORHOST_API om_guard {
public:
    om_guard();
    ~om_guard();
    om_guard(const om_guard&) = delete;
    om_guard& operator=(const om_guard&) = delete;
};

/// The meta-object of the named class: created on the first call for that
/// name, with a class identifier derived from the name alone (the same in
/// every process), and returned unchanged by every later call whatever the
/// other arguments. Takes the object-model lock. Null for a null name.
/// nullClassName names the class that stands for a null object of this class;
/// it is stored with the description and not interpreted.
QORHOST_API QORMetaClass* fct_RetrieveMetaObject(const char* className, ENUMTypeOfClass typeOfClass,
                                                 QORMetaClass* base, const char* nullClassName,
                                                 const char* framework, std::size_t instanceSize);

} // namespace internal
} // namespace znv
