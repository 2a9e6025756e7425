# The source is UTF-8; g++ turns every narrow literal into Big5. Refuse to build without it.
include(CheckCXXSourceRuns)
set(CMAKE_REQUIRED_FLAGS "-fexec-charset=BIG5")
check_cxx_source_runs([=[
int main() {
  const unsigned char* s = reinterpret_cast<const unsigned char*>("無");
  return (s[0] == 0xB5 && s[1] == 0x4C && s[2] == 0) ? 0 : 1;
}
]=] QIR_BIG5_CHARSET_WORKS)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT QIR_BIG5_CHARSET_WORKS)
  message(FATAL_ERROR "g++ cannot compile text literals to Big5 (-fexec-charset=BIG5 failed)")
endif()
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexec-charset=BIG5>)
add_compile_definitions(QIR_BIG5_LITERALS=1)
