# The Debian package of what the install rules put under /usr
# (`cpack -G DEB` in a build folder; scripts/build-deb.sh does the whole build).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the executable links (libzip for the study log's exported
# archives among them) come from dpkg-shlibdeps; these are used at
# run time without being linked: the speech service with its espeak-ng voices
# and flite's voice (the clearest English voice it has without a server of
# its own), the Japanese font of the interface, and xdg-open for the
# dictionary and the file manager. festival's HTS voice is clearer still but
# needs festival's server, which the learner starts (see the README).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "speech-dispatcher, speech-dispatcher-espeak-ng, speech-dispatcher-flite, fonts-noto-cjk, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "festival, festvox-us-slt-hts, speech-dispatcher-festival")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "English dictation practice")
# The summary is the first line of the description; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillora plays an English sentence, from a recording or the speech
synthesiser, and checks every key the learner types against it at once.
Hints reveal the next character and the sentence can be replayed.
.
Sentence libraries are YAML documents or ZIP archives with recordings.
Every finished sentence is kept in a local study log, from which Quillora
shows each library's progress, daily charts and totals.")
include(CPack)
