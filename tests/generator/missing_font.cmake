# Runs the data generator with a font folder that lacks one face at a time and checks that it
# stops before writing anything, with one line naming the face, its folder and its package.
# Run as: cmake -DMKDATA=<mkdata> -DDATA=<data folder> -DFONTS=<folder of the faces> -DWORK=<scratch> -P missing_font.cmake
cmake_minimum_required(VERSION 3.25)
# face file | package that holds it
set(faces
  "DejaVuSans-Bold.ttf|fonts-dejavu-core"
  "DejaVuSansCondensed-Bold.ttf|fonts-dejavu-extra"
  "DejaVuSansCondensed.ttf|fonts-dejavu-extra"
  "DejaVuSansMono.ttf|fonts-dejavu-core"
  "DejaVuSerif-Bold.ttf|fonts-dejavu-core")
set(failures "")
foreach(row IN LISTS faces)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 missing)
  list(GET row 1 package)
  set(fonts ${WORK}/${missing}/fonts)
  set(out ${WORK}/${missing}/game)
  file(REMOVE_RECURSE ${WORK}/${missing})
  file(MAKE_DIRECTORY ${fonts})
  foreach(other IN LISTS faces)
    string(REGEX REPLACE "\\|.*" "" other "${other}")
    if(NOT other STREQUAL missing)
      file(CREATE_LINK ${FONTS}/${other} ${fonts}/${other} SYMBOLIC)
    endif()
  endforeach()
  execute_process(COMMAND ${MKDATA} --fonts ${fonts} ${DATA} ${out}
    RESULT_VARIABLE result OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  set(expected "mkdata: cannot open the font ${missing} in ${fonts}/ (${package}; tools/packages.sh installs it)\n")
  if(NOT result EQUAL 1)
    list(APPEND failures "${missing}: exit ${result}, not 1")
  endif()
  if(NOT stderr STREQUAL expected)
    list(APPEND failures "${missing}: printed [${stderr}], not [${expected}]")
  endif()
  if(NOT stdout STREQUAL "")
    list(APPEND failures "${missing}: printed [${stdout}] on standard output")
  endif()
  if(EXISTS ${out})
    list(APPEND failures "${missing}: wrote ${out} before stopping")
  endif()
endforeach()
if(failures)
  string(JOIN "\n" failures ${failures})
  message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "every missing face stops the generator with its line")
