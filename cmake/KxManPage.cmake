# Makes the kaleidopix-cli manual page: the hand-written parts of data/man/kaleidopix-cli.1.in
# around a VERBS section that is the program's own --help of every verb, so the page always
# lists the verbs and options the program has.
# cmake -DCLI=<kaleidopix-cli-full> -DTEMPLATE=<.1.in> -DOUT=<.1> -DPROJECT_VERSION=...
#       -DKX_RELEASE_DATE=... -DKX_INSTALL_LIBEXECDIR=... -P KxManPage.cmake

# Text as roff reads it literally: backslashes, hyphens (so options can be copied) and lines that
# would start with a control character.
function(kx_roff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(kx_help out)
  execute_process(COMMAND "${CLI}" ${ARGN} --help
                  OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CLI} ${ARGN} --help failed (${rc}): ${error}")
  endif()
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

kx_help(overview)
string(FIND "${overview}" "\nVerbs:\n" at)
if(at LESS 0)
  message(FATAL_ERROR "kaleidopix-cli --help lists no verbs:\n${overview}")
endif()
string(SUBSTRING "${overview}" ${at} -1 verb_lines)
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" verbs "${verb_lines}")

set(KX_MAN_VERBS "")
foreach(verb IN LISTS verbs)
  string(STRIP "${verb}" verb)
  string(REGEX MATCH "\n  ${verb} +([^\n]*)" line "${verb_lines}")
  kx_roff_text(summary "${CMAKE_MATCH_1}")
  kx_roff_text(title "${verb}")
  kx_help(text ${verb})
  kx_roff_text(text "${text}")
  string(APPEND KX_MAN_VERBS ".SS ${title}\n${summary}.\n.PP\n.nf\n${text}\n.fi\n")
endforeach()
string(STRIP "${KX_MAN_VERBS}" KX_MAN_VERBS)
configure_file("${TEMPLATE}" "${OUT}" @ONLY)
