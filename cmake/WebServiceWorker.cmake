# cmake -DFOLDER=... -DTEMPLATE=... -DFILES=a;b;c -P WebServiceWorker.cmake
# Writes FOLDER/sw.js from TEMPLATE: the version is a hash of the page's files, so every build
# that changes them installs a new worker with a cache of its own.
set(stamp "")
foreach(f ${FILES})
  file(MD5 ${FOLDER}/${f} hash)
  string(APPEND stamp ${hash})
endforeach()
string(MD5 version "${stamp}")
string(SUBSTRING ${version} 0 16 ORBICLAST_PAGE_VERSION)
set(ORBICLAST_PAGE_FILES "'./'")
foreach(f ${FILES})
  string(APPEND ORBICLAST_PAGE_FILES ", '${f}'")
endforeach()
configure_file(${TEMPLATE} ${FOLDER}/sw.js @ONLY)
