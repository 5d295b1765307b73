/*
 * Keeps one description per class name for the life of the process and answers ancestry questions
 * by name. A retrieval takes the process-wide recursive lock, looks the name up in the registry
 * and creates a record on a miss; the record owns the strings its meta-object points into. The
 * host's own classes are registered while the registry is being built, base before derived, and
 * are later fetched by enum value without a name lookup. om_guard hands the same lock to other
 * code.
 */
#include "host/QORMetaClass.h"

#include "host/ObjectModelInternal.h"
#include "host/QORBaseUnknown.h"
#include "host/QORModelNotification.h"
#include "host/QORModifyAttribut.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

QORMetaClass::QORMetaClass(const GUID* classId, const char* className, QORMetaClass* base,
                           ENUMTypeOfClass typeOfClass, const char* nullClassName,
                           const char* framework, std::size_t instanceSize) noexcept
    : m_ClassId(classId), m_ClassName(className), m_Base(base), m_TypeOfClass(typeOfClass),
      m_NullClassName(nullClassName), m_Framework(framework), m_InstanceSize(instanceSize)
{
}

int QORMetaClass::IsAKindOf(const char* className) const
{
    if (className == nullptr) return 0;
    // Starts at this class itself and compares text, not addresses, so two records made for one
    // name match alike. From QORModify, "QORModelNotification" matches on the third comparison;
    // the root's null base ends the walk.
    for (const QORMetaClass* meta = this; meta != nullptr; meta = meta->m_Base)
        if (std::strcmp(meta->m_ClassName, className) == 0) return 1;
    return 0;
}

namespace {

// The process-wide object-model lock. Created on first use and never
// destroyed, so that it outlives every object that may take it at exit.
std::recursive_mutex& ObjectModelLock()
{
    // Recursive because a thread that already holds an om_guard may call fct_RetrieveMetaObject,
    // which locks again.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

// One registered class: the strings its meta-object points into, and the
// meta-object itself. Never moved once created.
struct MetaRecord {
    // className must not be null, since it initialises a std::string. The other two texts may be
    // null and are stored as empty. With a fixedId the meta-object points to that identifier and
    // not to id.
    MetaRecord(const char* className, ENUMTypeOfClass typeOfClass, QORMetaClass* base,
               const char* nullClassName, const char* framework, std::size_t instanceSize,
               const GUID* fixedId)
        : id(znv::hostimpl::ClassIdFromName(className)), name(className),
          nullName(nullClassName != nullptr ? nullClassName : ""),
          frameworkName(framework != nullptr ? framework : ""),
          meta(fixedId != nullptr ? fixedId : &id, name.c_str(), base, typeOfClass,
               nullName.c_str(), frameworkName.c_str(), instanceSize)
    {
    }
    GUID id;
    std::string name;
    std::string nullName;
    std::string frameworkName;
    // Must stay the last member: members are built in declaration order, and meta takes the
    // addresses of id and of the three strings' text.
    QORMetaClass meta;
};

// Every access runs under the object-model lock.
class Registry {
public:
    Registry()
    {
        using znv::hostimpl::BuiltinClass;
        // Each call returns the meta-object that the next one takes as its base, so the order
        // matters. Only the root passes a fixed identifier; the others use the one derived from
        // their name.
        QORMetaClass* root = AddBuiltin(BuiltinClass::BaseUnknown, "QORBaseUnknown", nullptr,
                                        sizeof(QORBaseUnknown), &QORBaseUnknown::ClassId());
        QORMetaClass* notification =
            AddBuiltin(BuiltinClass::ModelNotification, "QORModelNotification", root,
                       sizeof(QORModelNotification), nullptr);
        QORMetaClass* entity =
            AddBuiltin(BuiltinClass::ModelEntityNotification, "QORModelEntityNotification",
                       notification, sizeof(QORModelEntityNotification), nullptr);
        QORMetaClass* modify =
            AddBuiltin(BuiltinClass::Modify, "QORModify", entity, sizeof(QORModify), nullptr);
        AddBuiltin(BuiltinClass::ModifyAttribut, "QORModifyAttribut", modify,
                   sizeof(QORModifyAttribut), nullptr);
    }

    QORMetaClass* Builtin(znv::hostimpl::BuiltinClass which) const
    {
        // The enum value is the array index and is not range-checked.
        return m_Builtins[static_cast<int>(which)];
    }

    QORMetaClass* Find(const char* className)
    {
        // Runs before the lookup, so a new generation already applies to this search.
        ForgetWhenAsked();
        const auto found = m_ByName.find(className);
        return found != m_ByName.end() ? &found->second->meta : nullptr;
    }

    QORMetaClass* Retrieve(const char* className, ENUMTypeOfClass typeOfClass, QORMetaClass* base,
                           const char* nullClassName, const char* framework,
                           std::size_t instanceSize)
    {
        if (QORMetaClass* known = Find(className)) return known;
        // Records are held by pointer, so growth of the vector leaves the meta-objects already
        // handed out where they are.
        m_Records.push_back(std::make_unique<MetaRecord>(
            className, typeOfClass, base, nullClassName, framework, instanceSize, nullptr));
        MetaRecord* record = m_Records.back().get();
        m_ByName.emplace(record->name, record);
        return &record->meta;
    }

private:
    // Forgets the retrieved classes when the program's hooks ask for it;
    // their records stay alive in m_Records, so pointers to them stay valid.
    void ForgetWhenAsked()
    {
        const znv::hostimpl::hooks::HostHooks* hooks = znv::hostimpl::hooks::Hooks();
        if (hooks == nullptr) return;
        const std::uint64_t generation = hooks->registryGeneration();
        // Any difference counts, not only an increase. The stored value starts at 0, so hooks that
        // report 0 from the start forget nothing.
        if (generation == m_Generation) return;
        m_Generation = generation;
        // Only the name entry goes. If "A" is retrieved, the generation moves from 0 to 1 and "A"
        // is retrieved again, a second record is made at another address while the first stays
        // alive.
        for (auto it = m_ByName.begin(); it != m_ByName.end();)
            it = IsBuiltin(it->second) ? std::next(it) : m_ByName.erase(it);
    }

    QORMetaClass* AddBuiltin(znv::hostimpl::BuiltinClass which, const char* className,
                             QORMetaClass* base, std::size_t instanceSize, const GUID* fixedId)
    {
        m_Records.push_back(std::make_unique<MetaRecord>(
            className, QORImplementationClass, base, "QORNull", "QORHost", instanceSize, fixedId));
        MetaRecord* record = m_Records.back().get();
        m_ByName.emplace(record->name, record);
        m_Builtins[static_cast<int>(which)] = &record->meta;
        return &record->meta;
    }

    bool IsBuiltin(const MetaRecord* record) const
    {
        // Compares addresses; a slot not yet filled is null and matches no record.
        for (QORMetaClass* builtin : m_Builtins)
            if (builtin == &record->meta) return true;
        return false;
    }

    std::vector<std::unique_ptr<MetaRecord>> m_Records;
    std::unordered_map<std::string, MetaRecord*> m_ByName;
    // Indexed by BuiltinClass, so a further built-in class needs a larger array.
    QORMetaClass* m_Builtins[5] = {};
    std::uint64_t m_Generation = 0;
};

// Created on first use and never destroyed: library classes keep pointers to
// its meta-objects for the life of the process.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

namespace znv {
namespace internal {

// Each guard adds one level to the lock and its destructor removes one, so a guard must end on the
// thread that made it.
om_guard::om_guard() { ObjectModelLock().lock(); }

om_guard::~om_guard() { ObjectModelLock().unlock(); }

QORMetaClass* fct_RetrieveMetaObject(const char* className, ENUMTypeOfClass typeOfClass,
                                     QORMetaClass* base, const char* nullClassName,
                                     const char* framework, std::size_t instanceSize)
{
    om_guard guard;
    Registry& registry = TheRegistry();
    const hostimpl::hooks::HostHooks* hooks = hostimpl::hooks::Hooks();
    // Called before the null check, so the hooks also see calls without a name, and they run with
    // the lock held.
    if (hooks != nullptr)
        hooks->enterRetrieval(
            {className, typeOfClass, base, nullClassName, framework, instanceSize});
    // Has to precede Retrieve, whose lookup builds a std::string from the name.
    if (className == nullptr) return nullptr;
    QORMetaClass* meta =
        registry.Retrieve(className, typeOfClass, base, nullClassName, framework, instanceSize);
    if (hooks != nullptr) hooks->retrieved(className, meta);
    return meta;
}

} // namespace internal

namespace hostimpl {

QORMetaClass* BuiltinMetaObject(BuiltinClass which)
{
    // The built-in records are made with the registry and never change.
    return TheRegistry().Builtin(which);
}

} // namespace hostimpl

} // namespace znv
