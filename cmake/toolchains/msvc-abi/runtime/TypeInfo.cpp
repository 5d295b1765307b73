// The part of type_info that the Visual C++ static runtime supplies to every
// module: its destructor, its vftable (which every type descriptor the
// compiler emits points to) and the head of the list of undecorated names
// that name() fills in (they live until the process ends).
#include <new>
#include <typeinfo>

// The runtime keeps the list as an interlocked singly linked list, whose
// head must be 16-byte aligned.
struct alignas(16) __type_info_node {
    void* _MemPtr;
    __type_info_node* _Next;
};
extern "C" __type_info_node __type_info_root_node{};

type_info::~type_info() noexcept {}

namespace {
// The one slot of the vftable: the scalar deleting destructor (bit 0 of the
// flags: free the object too). Type descriptors are never destroyed.
void* DeletingDestructor(type_info* self, unsigned flags)
{
    self->~type_info();
    if ((flags & 1) != 0) ::operator delete(self);
    return self;
}
} // namespace

// The vftable is spelled out under its decorated name: the compiler refers to
// it from every type descriptor, but emits it nowhere itself.
extern "C" void* const qor_type_info_vftable[] __asm__("??_7type_info@@6B@") = {
    reinterpret_cast<void*>(&DeletingDestructor)};
