# For every layer and every folder of src/: a file that includes a header of
# that folder is compiled against the layer's include root alone. It must
# compile when the folder is the layer's own or one it stands on, and fail
# with the header not found otherwise.
# -DCOMPILER, -DSOURCES (src/), -DROOTS (the include roots), -DPROBES (a
# scratch directory), -DLAYERS ("layer:lower,lower" for each layer).
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCES} ${SOURCES}/*)
list(FILTER folders EXCLUDE REGEX "\\.")
file(REMOVE_RECURSE ${PROBES})
file(MAKE_DIRECTORY ${PROBES})

set(failures "")
foreach(entry ${LAYERS})
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 layer)
  set(allowed ${layer})
  list(LENGTH parts count)
  if(count GREATER 1)
    list(GET parts 1 lower)
    string(REPLACE "," ";" lower "${lower}")
    list(APPEND allowed ${lower})
  endif()
  foreach(folder ${folders})
    file(GLOB headers RELATIVE ${SOURCES} ${SOURCES}/${folder}/*.hpp)
    if(NOT headers)
      continue()
    endif()
    list(SORT headers)
    list(GET headers 0 header)
    set(probe ${PROBES}/${layer}_sees_${folder}.cpp)
    file(WRITE ${probe} "#include \"${header}\"\n")
    execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${ROOTS}/${layer} ${probe}
                    RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
    list(FIND allowed ${folder} at)
    if(at GREATER -1 AND NOT status EQUAL 0)
      string(APPEND failures "${layer} cannot include ${header}, which it stands on:\n${errors}\n")
    elseif(at EQUAL -1 AND status EQUAL 0)
      string(APPEND failures "${layer} includes ${header}, which is not below it\n")
    elseif(at EQUAL -1 AND NOT errors MATCHES "${header}")
      string(APPEND failures "${layer} failed on ${header} for another reason:\n${errors}\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
