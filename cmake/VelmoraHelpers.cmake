# Sources are collected per layer; each subsystem keeps its files in its own folder.
function(velmora_collect_sources out_var dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  set(${out_var} ${_srcs} PARENT_SCOPE)
endfunction()
