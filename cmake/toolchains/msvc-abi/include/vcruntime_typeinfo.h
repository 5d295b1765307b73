// The Visual C++ runtime's <vcruntime_typeinfo.h>: type_info as the compiler
// lays out its type descriptors (a vftable, the undecorated name cache, the
// decorated name), read through vcruntime140's __std_type_info_* functions.
// Its vftable and destructor belong to the static runtime (runtime/TypeInfo.cpp).
#pragma once
#include <vcruntime_exception.h>

#include <stddef.h>

extern "C" {
struct __type_info_node;
extern __type_info_node __type_info_root_node;
struct __std_type_info_data {
    const char* _UndecoratedName;
    const char _DecoratedName[1];
};
int __cdecl __std_type_info_compare(const __std_type_info_data* left,
                                    const __std_type_info_data* right);
size_t __cdecl __std_type_info_hash(const __std_type_info_data* data);
const char* __cdecl __std_type_info_name(__std_type_info_data* data, __type_info_node* root);
}

class type_info {
public:
    type_info(const type_info&) = delete;
    type_info& operator=(const type_info&) = delete;
    size_t hash_code() const noexcept { return __std_type_info_hash(&_Data); }
    bool operator==(const type_info& other) const noexcept
    {
        return __std_type_info_compare(&_Data, &other._Data) == 0;
    }
    bool operator!=(const type_info& other) const noexcept { return !(*this == other); }
    bool before(const type_info& other) const noexcept
    {
        return __std_type_info_compare(&_Data, &other._Data) < 0;
    }
    const char* name() const noexcept
    {
        return __std_type_info_name(&_Data, &__type_info_root_node);
    }
    const char* raw_name() const noexcept { return _Data._DecoratedName; }
    virtual ~type_info() noexcept;

private:
    friend struct __qor_type_info_vftable;
    type_info() noexcept : _Data{nullptr, {0}} {} // only to emit the vftable, never called
    mutable __std_type_info_data _Data;
};

namespace std {
using ::type_info;

class bad_cast : public exception {
public:
    bad_cast() noexcept : exception("bad cast", 1) {}
};

class bad_typeid : public exception {
public:
    bad_typeid() noexcept : exception("bad typeid", 1) {}
};
} // namespace std
