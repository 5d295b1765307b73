# Checks that the shading library's machine code holds no instruction of one
# kind, naming each one found with its function. The digests sample the
# results; this covers every path.
#   cmake -DLIBRARY=<library> -DOBJDUMP=<objdump> -DKIND=<kind> -P check_no_instructions.cmake
# KIND:
#   fma      fused multiply-adds, which round once where the code rounds twice
#            (x86-64 FMA3, aarch64 scalar and vector);
#   minmax   WebAssembly's float minima and maxima, which order -0 below +0:
#            the library asks for none, so each is a select that the compiler
#            matched as one (see shading::AsWritten).
if(KIND STREQUAL "fma")
  set(what "fused multiply-adds")
  set(pattern "[ \t](vfn?m(add|sub)(132|213|231)[ps][sd]|f(n)?m(add|sub)|fml[as])[ \t]")
elseif(KIND STREQUAL "minmax")
  set(what "float minima or maxima")
  set(pattern "[ \t]f(32|64)(x4|x2)?\\.(min|max)([ \t]|$)")
else()
  message(FATAL_ERROR "unknown KIND '${KIND}'")
endif()
execute_process(COMMAND ${OBJDUMP} -d -C --no-show-raw-insn ${LIBRARY}
  OUTPUT_VARIABLE code RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${code}")
set(found "")
set(function "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]+ <(.+)>:$")
    set(function "${CMAKE_MATCH_1}")
  elseif(line MATCHES "${pattern}")
    string(APPEND found "  ${function}: ${line}\n")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${what} in ${LIBRARY}:\n${found}")
endif()
message(STATUS "no ${what} in ${LIBRARY}")
