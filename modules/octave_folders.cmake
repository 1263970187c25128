# The folders of the build tree that hold the modules with their .m files,
# all laid out here (the module files themselves are linked by the rules in
# this folder, the native Octave ones by octave_modules.cmake):
#   modules/         the module files, with the .m help of colDots,
#                    convReduce and convExpand beside them
#   octave/          for GNU Octave (tools/octave, the Octave tests): NAME.mex,
#                    a link to the packaged modules/NAME.mexa64 (the very file
#                    the packaging produced, not a build of its own), NAME.m
#                    beside it so that `help NAME` finds the text, and the
#                    native NAME.oct where it is built, which Octave prefers
#                    to NAME.mex in the same folder
#   octave-mex/      the same without the .oct files, so that the same Octave
#                    tests can run against the MEX modules
#   octave-renamed/  the MEX modules alone as convReduceMex.mex,
#                    convExpandMex.mex and colDotsMex.mex, so that one Octave
#                    session can call both builds and compare them
# The pyramid functions (pyramid_functions.cmake lists them) lie beside the
# modules in modules/, octave/ and octave-mex/, with their helpers in
# private/ below.  The links are relative, so the build tree may move.
set(octave_dir ${CMAKE_BINARY_DIR}/octave)
set(octave_mex_dir ${CMAKE_BINARY_DIR}/octave-mex)
set(octave_renamed_dir ${CMAKE_BINARY_DIR}/octave-renamed)
set(module_functions colDots convReduce convExpand)
include(${CMAKE_CURRENT_LIST_DIR}/pyramid_functions.cmake)

set(m_relative ${pyramid_functions})
foreach(name IN LISTS module_functions)
  list(APPEND m_relative ${name}.m)
endforeach()
foreach(helper IN LISTS pyramid_helpers)
  list(APPEND m_relative private/${helper})
endforeach()
set(m_staged)
foreach(relative IN LISTS m_relative)
  foreach(folder ${module_dir} ${octave_dir} ${octave_mex_dir})
    get_filename_component(staged_dir ${folder}/${relative} DIRECTORY)
    add_custom_command(OUTPUT ${folder}/${relative}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${staged_dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${matlab_dir}/${relative} ${folder}/${relative}
      DEPENDS ${matlab_dir}/${relative}
      VERBATIM)
    list(APPEND m_staged ${folder}/${relative})
  endforeach()
endforeach()
add_custom_target(matlab_functions ALL DEPENDS ${m_staged})

set(link_commands)
foreach(name IN LISTS module_functions)
  list(APPEND link_commands
    COMMAND ${CMAKE_COMMAND} -E create_symlink ../modules/${name}.mexa64 ${octave_dir}/${name}.mex
    COMMAND ${CMAKE_COMMAND} -E create_symlink ../modules/${name}.mexa64 ${octave_mex_dir}/${name}.mex
    COMMAND ${CMAKE_COMMAND} -E create_symlink ../modules/${name}.mexa64
            ${octave_renamed_dir}/${name}Mex.mex)
endforeach()
add_custom_target(octave_module_links ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${octave_dir} ${octave_mex_dir} ${octave_renamed_dir}
  ${link_commands}
  VERBATIM)
add_dependencies(octave_module_links colDots_mexa64 convReduce_mexa64 convExpand_mexa64)
