# Checks the virtual slot order of QORBaseUnknown under the Microsoft C++ ABI
# of the real target (64-bit Windows), using clang's layout dump. The Itanium
# order is checked by the notification tests; the Microsoft ABI groups the
# overloads of one name together, so the order there can differ.
#   cmake -DCLANGXX=<clang++> -DSOURCE_DIR=<project> -DSHIM_DIR=<this folder>
#         -P check_slots.cmake
# The Windows branch of the platform types needs the Windows SDK, so the
# portable branch is used (_WIN32 undefined): it declares the same virtuals.
execute_process(
  COMMAND ${CLANGXX} --target=x86_64-pc-windows-msvc -U_WIN32 -U_WIN64 -std=c++17
    -nostdinc++ -isystem ${SHIM_DIR} -I${SOURCE_DIR} -w
    -c ${SHIM_DIR}/probe.cpp -o probe.obj -Xclang -fdump-vtable-layouts
  OUTPUT_VARIABLE dump ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLANGXX} failed:\n${errors}")
endif()
string(FIND "${dump}" "VFTable indices for 'QORBaseUnknown'" start)
if(start LESS 0)
  message(FATAL_ERROR "no layout of QORBaseUnknown in the dump:\n${dump}")
endif()
string(SUBSTRING "${dump}" ${start} -1 table)

# The platform's slot order (the destructor takes one slot in this ABI).
set(expected
  "HRESULT QORBaseUnknown::QueryInterface(const GUID &, void **)"
  "ULONG QORBaseUnknown::AddRef()"
  "ULONG QORBaseUnknown::Release()"
  "HRESULT QORBaseUnknown::GetTypeInfoCount("
  "HRESULT QORBaseUnknown::GetTypeInfo("
  "HRESULT QORBaseUnknown::GetIDsOfNames("
  "HRESULT QORBaseUnknown::Invoke("
  "QORBaseUnknown *QORBaseUnknown::QueryInterface(const char *) const"
  "QORBaseUnknown::~QORBaseUnknown()"
  "QORMetaClass *QORBaseUnknown::GetMetaObject() const"
  "const char *QORBaseUnknown::IsA() const"
  "int QORBaseUnknown::IsAKindOf(const char *) const"
  "QORBaseUnknown *QORBaseUnknown::GetImpl(int) const"
  "int QORBaseUnknown::IsNull() const"
  "int QORBaseUnknown::IsEqual(const QORBaseUnknown *) const"
  "HRESULT QORBaseUnknown::ChangeComponentState(")
set(failures "")
set(slot 0)
foreach(member IN LISTS expected)
  string(REGEX MATCH "\n *${slot} \\| [^\n]*" line "${table}")
  string(FIND "${line}" "${member}" found)
  if(found LESS 0)
    string(STRIP "${line}" line)
    string(APPEND failures "  slot ${slot}: expected ${member}, found \"${line}\"\n")
  endif()
  math(EXPR slot "${slot} + 1")
endforeach()
if(failures)
  message(FATAL_ERROR "QORBaseUnknown slot order under the Microsoft ABI:\n${failures}")
endif()
