# Checks that each object built for one instruction set defines, as external
# or weak symbols, only names in its own lane namespace (shading::<target>::).
# A definition outside it (an inline function of a shared header emitted out
# of line, a library template instantiated with common types) could be kept by
# the linker for every caller, and would then run wider instructions on a CPU
# that lacks them.
#   cmake -DNM=<nm> -DOBJECTS=<target>=<object>[|<target>=<object>...]
#         [-DUNDNAME=<llvm-undname>] -P check_lane_symbols.cmake
# UNDNAME demangles Microsoft names, which the nm of that target leaves as
# they are.
string(REPLACE "|" ";" pairs "${OBJECTS}")
set(found "")
set(checked 0)
foreach(pair IN LISTS pairs)
  if(NOT pair MATCHES "^([a-z0-9]+)=(.+)$")
    message(FATAL_ERROR "not <target>=<object>: ${pair}")
  endif()
  set(target "${CMAKE_MATCH_1}")
  set(object "${CMAKE_MATCH_2}")
  execute_process(COMMAND ${NM} -C -g --defined-only ${object}
    OUTPUT_VARIABLE table RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}: ${errors}")
  endif()
  string(REPLACE ";" "\\;" table "${table}")
  string(REPLACE "\n" ";" lines "${table}")
  # "<address> <type> <name>"; COFF tables add no other columns.
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(microsoft "")
  if(UNDNAME)
    list(FILTER names EXCLUDE REGEX "^\\?")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (\\?.+)$")
        list(APPEND microsoft "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  if(microsoft)
    # llvm-undname prints each name, its demangled form and a blank line.
    execute_process(COMMAND ${UNDNAME} ${microsoft} OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${UNDNAME} failed on the names of ${object}")
    endif()
    string(REPLACE ";" "\\;" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
    set(mangled TRUE)
    foreach(line IN LISTS text)
      if(line STREQUAL "")
        set(mangled TRUE)
      elseif(mangled)
        set(mangled FALSE)
      else()
        list(APPEND names "${line}")
      endif()
    endforeach()
  endif()
  foreach(name IN LISTS names)
    math(EXPR checked "${checked} + 1")
    # The compiler's own weak pointer to the C++ runtime's personality
    # routine: data, the same in every object.
    if(name MATCHES "^DW\\.ref\\.__gxx_personality")
      continue()
    endif()
    # AddressSanitizer's indicator of a global, named after it.
    if(name MATCHES "^__odr_asan\\._Z[A-Z]*N7shading([0-9]+)([a-z0-9]+)")
      string(LENGTH "${target}" length)
      if(CMAKE_MATCH_1 EQUAL length AND CMAKE_MATCH_2 MATCHES "^${target}")
        continue()
      endif()
    endif()
    # The Microsoft ABI's constants, named by their bytes: the same name is
    # the same value in every object.
    if(name MATCHES "^__(real|xmm|ymm|zmm)@[0-9a-f]+$")
      continue()
    endif()
    # The entity's own name: the parameters and every template argument list
    # dropped, then the last word (a return type, a calling convention or
    # "guard variable for" may precede it).
    string(REGEX REPLACE "\\(.*$" "" entity "${name}")
    set(previous "")
    while(NOT entity STREQUAL previous)
      set(previous "${entity}")
      string(REGEX REPLACE "<[^<>]*>" "" entity "${entity}")
    endwhile()
    string(STRIP "${entity}" entity)
    string(REGEX REPLACE "^.* " "" entity "${entity}")
    if(NOT entity MATCHES "^shading::${target}::")
      string(APPEND found "  ${object}: ${name}\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "definitions outside their lane namespace:\n${found}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "no symbol read from ${OBJECTS}")
endif()
message(STATUS "${checked} definitions, each in its lane namespace")
