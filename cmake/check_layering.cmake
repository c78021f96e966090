# Fails when an engine source other than the PDF writer's reaches <hpdf.h>, when
# one other than the state machine's reaches the context (rbf.h), or when
# engine.h needs anything but standard headers.
#   cmake -DCOMPILER=<c++> -DENGINE_DIR=<engine sources> -DINCLUDE_DIRS=<libraries' dirs> -P check_layering.cmake
set(include_flags -I${ENGINE_DIR}/include)
foreach(dir ${INCLUDE_DIRS})
  list(APPEND include_flags -I${dir})
endforeach()

# Every header a source reads, system ones included.
function(dependencies_of source flags result)
  execute_process(COMMAND ${COMPILER} -std=c++17 -M ${flags} ${source}
                  RESULT_VARIABLE status OUTPUT_VARIABLE rules ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot preprocess ${source}:\n${errors}")
  endif()
  set(${result} "${rules}" PARENT_SCOPE)
endfunction()

set(faults)
file(GLOB sources ${ENGINE_DIR}/*.cpp)
foreach(source ${sources})
  get_filename_component(name ${source} NAME)
  dependencies_of(${source} "${include_flags}" rules)
  if(NOT name STREQUAL "to_pdf.cpp" AND rules MATCHES "[/ ]hpdf\\.h")
    list(APPEND faults "${name} reaches hpdf.h")
  endif()
  if(NOT name STREQUAL "rbf.cpp" AND rules MATCHES "[/ ]rbf\\.h")
    list(APPEND faults "${name} reaches rbf.h")
  endif()
endforeach()

# The shell's include path has engine.h and nothing else of the engine: engine.h
# names only standard headers (<cstdint>, no directory, no extension), and with
# nothing but its own directory on the path it reaches no header outside the
# compiler's system directories.
set(interface ${ENGINE_DIR}/include/engine.h)
file(STRINGS ${interface} directives REGEX "^[ \t]*#[ \t]*include")
foreach(directive ${directives})
  if(NOT directive MATCHES "^[ \t]*#[ \t]*include[ \t]*<[a-z_]+>[ \t]*$")
    list(APPEND faults "engine.h includes a header that is not standard: ${directive}")
  endif()
endforeach()
dependencies_of(${interface} "-I${ENGINE_DIR}/include;-MM;-x;c++" rules)
string(REGEX REPLACE "^[^:]*:" "" rules "${rules}")
string(REPLACE "\\" " " rules "${rules}")
string(REPLACE "\n" " " rules "${rules}")
separate_arguments(reached UNIX_COMMAND "${rules}")
foreach(header ${reached})
  get_filename_component(header ${header} ABSOLUTE)
  if(NOT header STREQUAL interface)
    list(APPEND faults "engine.h reaches ${header}")
  endif()
endforeach()

if(faults)
  string(REPLACE ";" "\n" faults "${faults}")
  message(FATAL_ERROR "${faults}")
endif()
list(LENGTH sources count)
message(STATUS "${count} engine sources checked")
