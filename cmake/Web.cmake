# The browser build (emscripten): the libraries come from Debian's sources, built static into
# emscripten's sysroot by scripts/web-build. Their installed CMake files need a little help.
if(NOT EMSCRIPTEN)
  return()
endif()

# The sysroot's include folder is searched anyway, after the C++ library's own headers; named
# again (as the libraries' targets do) it would come first and hide them.
list(APPEND CMAKE_C_IMPLICIT_INCLUDE_DIRECTORIES "${EMSCRIPTEN_SYSROOT}/include")
list(APPEND CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES "${EMSCRIPTEN_SYSROOT}/include")

# Headers that fill the gaps of the browser build's C++ library, for every target (see the README
# there).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/engine/platform/web_include)

# Exceptions are caught in the game (content and save-file errors): on for every object.
add_compile_options(-fexceptions)
# The coroutine types come from <experimental/coroutine> (see web_include/coroutine): expected.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# SDL_image decodes PNG and JPEG itself (stb); its config still asks for libpng and libjpeg.
add_library(JPEG::JPEG INTERFACE IMPORTED)
add_library(PNG::PNG INTERFACE IMPORTED)
# SDL_mixer's own finder misses libvorbis and libogg behind vorbisfile: use libvorbis's config.
find_package(Vorbis CONFIG REQUIRED)
add_library(vorbisfile::vorbisfile INTERFACE IMPORTED)
target_link_libraries(vorbisfile::vorbisfile INTERFACE Vorbis::vorbisfile)

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# Only the static targets are installed; the game links the plain names.
foreach(lib SDL2_image SDL2_mixer SDL2_ttf)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()
# SDL_mixer's static target forgets the Ogg Vorbis libraries it was built with.
target_link_libraries(SDL2_mixer::SDL2_mixer INTERFACE Vorbis::vorbisfile)

# bramble_web_page(TARGET): links TARGET as the page's script (TARGET.js and .wasm), packs the
# content into the menus' download and the levels' (scripts/web/content-packages.py) and puts the
# page, its manifest, icons and service worker next to it (scripts/web/finish-page.py).
function(bramble_web_page target)
  set(web ${CMAKE_SOURCE_DIR}/app/web)
  get_target_property(outdir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT outdir)
    set(outdir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endif()
  file(GLOB_RECURSE content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(packages ${outdir}/bramble-dash-content.json ${outdir}/bramble-dash-core.data
               ${outdir}/bramble-dash-level.data)
  add_custom_command(
    OUTPUT ${packages}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/web/content-packages.py ${CMAKE_SOURCE_DIR}/content
            ${outdir} ${CMAKE_CURRENT_BINARY_DIR}/smaller-pictures
    DEPENDS ${content} ${CMAKE_SOURCE_DIR}/scripts/web/content-packages.py
    COMMENT "Packing the content for the page"
    VERBATIM)
  add_custom_target(${target}-content DEPENDS ${packages})
  add_dependencies(${target} ${target}-content)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" LINK_DEPENDS
                        "${web}/storage.js;${web}/content.js;${web}/library_functions.json")
  target_link_options(
    ${target} PRIVATE
    "SHELL:--pre-js ${web}/content.js"
    "SHELL:--pre-js ${web}/storage.js"
    -lidbfs.js
    -sFORCE_FILESYSTEM=1
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sEXIT_RUNTIME=0
    "-sEXPORTED_FUNCTIONS=['_main','_bramble_report','_bramble_back_key','_bramble_page_hidden']"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString']"
    # SDL's audio calls these page helpers (the names start with '$': read from a file).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library_functions.json)
  file(GLOB page CONFIGURE_DEPENDS ${web}/*.html ${web}/*.js ${web}/*.webmanifest ${web}/icons/*.png)
  # The page's own files and the service worker's list, after every link and page change.
  add_custom_target(${target}-page ALL
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/web/finish-page.py ${web} ${outdir}
    DEPENDS ${target} ${page}
    VERBATIM)
endfunction()
