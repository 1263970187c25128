# The Octave-native builds of convReduce, convExpand and colDots,
# octave/NAME.oct: the same gateway sources and the library linked with the
# MEX layer over Octave's own arrays (platform/octave), against Octave's
# development headers and libraries (mkoctfile reports where they are).  Included by
# modules/CMakeLists.txt after conv_modules.cmake and octave_folders.cmake,
# with their names in scope.
#
# Octave prefers NAME.oct to NAME.mex in the same folder, so octave/ runs the
# native build wherever it exists; octave-mex/ (octave_folders.cmake) holds
# only the MEX modules, so that the same Octave tests can run against both.
# MATLAB keeps the .mexa64 modules.
#
# Like the modules, these are never sanitised: Octave would have to load the
# sanitisers' run-time before its own libraries.

find_program(MEXCONV_MKOCTFILE NAMES mkoctfile)
if(NOT MEXCONV_MKOCTFILE)
  message(STATUS "mkoctfile not found: the Octave-native modules are not built "
                 "(tools/setup-deps octave installs it)")
  return()
endif()
foreach(variable OCTINCLUDEDIR OCTLIBDIR)
  execute_process(COMMAND ${MEXCONV_MKOCTFILE} -p ${variable}
                  OUTPUT_VARIABLE octave_${variable} OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT octave_${variable})
    message(STATUS "mkoctfile -p ${variable} failed: the Octave-native modules are not built")
    return()
  endif()
endforeach()
# OCTINCLUDEDIR is .../octave-X.Y.Z/octave; the sources include <octave/...>.
get_filename_component(octave_include_root ${octave_OCTINCLUDEDIR} DIRECTORY)

set(octave_layer_dir ${PROJECT_SOURCE_DIR}/platform/octave)
# The sources that include Octave's headers are C++17, the standard those
# headers are written for (clang rejects some of them as C++20); the rest,
# which never sees them, stays C++20 like the modules.
set_source_files_properties(${octave_layer_dir}/octave_arrays.cpp
                            ${octave_layer_dir}/octave_entry.cpp
                            ${octave_layer_dir}/octave_interrupt.cpp
                            PROPERTIES COMPILE_OPTIONS -std=c++17)

# What the modules share, compiled once, none of it exported (Octave looks
# up only the function's installer, G<name>, which octave_entry.cpp
# defines): octave_layer_objects, the library and the MEX layer, for every
# module; octave_conv_objects, the argument handling and the circular
# variants, for convReduce and convExpand.
function(mexconv_octave_objects objects)
  add_library(${objects} OBJECT ${ARGN})
  target_include_directories(${objects} PRIVATE
    ${PROJECT_SOURCE_DIR}/platform ${public_include_dir} ${gateway_dir} ${octave_layer_dir})
  target_link_libraries(${objects} PRIVATE convolve_gateway_entries)
  target_include_directories(${objects} SYSTEM PRIVATE
    ${octave_include_root} ${octave_OCTINCLUDEDIR})
  set_target_properties(${objects} PROPERTIES
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
mexconv_octave_objects(octave_layer_objects
  ${core_sources}
  ${library_dir}/edges.cpp
  ${octave_layer_dir}/octave_mex.cpp
  ${octave_layer_dir}/octave_arrays.cpp)
mexconv_octave_objects(octave_conv_objects
  ${gateway_dir}/conv_args.cpp
  ${gateway_dir}/conv_arrays.cpp
  ${gateway_dir}/conv_pad.cpp
  ${gateway_dir}/conv_padded.cpp
  ${octave_layer_dir}/octave_interrupt.cpp
  ${library_dir}/wrap.cpp)

# mexconv_octave_module(NAME FOLDER SOURCES...): FOLDER/NAME.oct from the
# gateway's SOURCES, the installer G<NAME>, the library and the layer, and the
# usage text conv_help_dir/NAME_help.h.
function(mexconv_octave_module name folder)
  add_library(${name}_oct MODULE
    ${ARGN}
    ${octave_layer_dir}/octave_entry.cpp
    ${conv_help_dir}/${name}_help.h
    $<TARGET_OBJECTS:octave_layer_objects>)
  target_include_directories(${name}_oct PRIVATE
    ${PROJECT_SOURCE_DIR}/platform ${public_include_dir} ${gateway_dir} ${octave_layer_dir}
    ${conv_help_dir})
  target_link_libraries(${name}_oct PRIVATE convolve_gateway_entries)
  target_include_directories(${name}_oct SYSTEM PRIVATE
    ${octave_include_root} ${octave_OCTINCLUDEDIR})
  target_compile_definitions(${name}_oct PRIVATE
    MEXCONV_OCTAVE_NAME=${name} MEXCONV_OCTAVE_HELP=${name}_help.h
    MEXCONV_OCTAVE_USAGE=${name}_usage)
  # Only the installer G<name> is exported.  Octave loads both modules into
  # one process with their symbols global: had mexFunction stayed exported,
  # one module's entry could be bound to the other's gateway.
  set(version_script_oct ${CMAKE_CURRENT_BINARY_DIR}/${name}_oct.map)
  file(WRITE ${version_script_oct} "{\n  global:\n    G${name};\n  local:\n    *;\n};\n")
  target_link_options(${name}_oct PRIVATE -Wl,--version-script=${version_script_oct})
  target_link_directories(${name}_oct PRIVATE ${octave_OCTLIBDIR})
  target_link_libraries(${name}_oct PRIVATE octinterp octave)
  # Every import resolved by Octave's libraries or the C++ run-time.
  # -nostartfiles: nothing of the module runs when Octave loads or unloads it
  # (no start files, so no frame_dummy either; exceptions unwind through the
  # loader's table of frames, not through start-file registration).
  target_link_options(${name}_oct PRIVATE -nostartfiles -Wl,-z,defs)
  set_target_properties(${name}_oct PROPERTIES
    PREFIX "" OUTPUT_NAME ${name} SUFFIX .oct
    LIBRARY_OUTPUT_DIRECTORY ${folder}
    # Octave's libraries are found through the loader's own path in Octave.
    SKIP_BUILD_RPATH ON)
endfunction()

foreach(name convReduce convExpand)
  mexconv_octave_module(${name} ${octave_dir}
    ${gateway_dir}/${name}.cpp $<TARGET_OBJECTS:octave_conv_objects>)
endforeach()

# octave/colDots.oct: colDots over the same layer, beside the packaged
# colDots.mex there (which Octave then passes over) and in the installed
# Octave folder (packaging/), which thus needs no MEX platform libraries on
# the loader's path.  The two differ in what a result costs: the native
# layer creates it as Octave's own array, written once by the kernels.
set(coldots_help_h ${conv_help_dir}/colDots_help.h)
add_custom_command(OUTPUT ${coldots_help_h}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${conv_help_dir}
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/help_text.sh ${matlab_dir}/colDots.m ${coldots_help_h}
          colDots_usage
  DEPENDS ${matlab_dir}/colDots.m ${CMAKE_CURRENT_SOURCE_DIR}/help_text.sh
  VERBATIM)
mexconv_octave_module(colDots ${octave_dir}
  ${coldots_dir}/colDots.cpp ${coldots_kernel_sources})
target_include_directories(colDots_oct PRIVATE ${coldots_kernel_dir})
