// The module is made of the libraries that module/CMakeLists.txt links; its exported entry points
// are the AAX library's and its entry is the run time's.
