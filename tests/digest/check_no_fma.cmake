# Checks that the shading library's machine code holds no fused multiply-add:
# one would round once where the code rounds twice. The digests sample the
# results; this covers every path. x86-64 (FMA3) and aarch64 (scalar and
# vector) mnemonics.
#   cmake -DLIBRARY=<library> -DOBJDUMP=<objdump> -P check_no_fma.cmake
execute_process(COMMAND ${OBJDUMP} -d -C --no-show-raw-insn ${LIBRARY}
  OUTPUT_VARIABLE code RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()
set(fused "[ \t](vfn?m(add|sub)(132|213|231)[ps][sd]|f(n)?m(add|sub)|fml[as])[ \t]")
string(REPLACE "\n" ";" lines "${code}")
set(found "")
set(function "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]+ <(.+)>:$")
    set(function "${CMAKE_MATCH_1}")
  elseif(line MATCHES "${fused}")
    string(APPEND found "  ${function}: ${line}\n")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "fused multiply-adds in ${LIBRARY}:\n${found}")
endif()
message(STATUS "no fused multiply-add in ${LIBRARY}")
