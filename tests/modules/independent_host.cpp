// A second module host, written apart from platform/: it loads a module the
// way the host language does (dlopen, the platform calls bound to the host's
// own definitions) and reports every platform call the module makes.
//
// The platform functions are defined here, in the executable, and exported
// from it, so they come first in the loader's global scope.  The libraries
// the module records as needed (libmx.so, libmex.so, libmat.so) are loaded
// beforehand from PLATFORM_DIR, where they are empty: the module can only
// bind to the definitions below.
//
//   independent_host PLATFORM_DIR MODULE version
//   independent_host PLATFORM_DIR MODULE lookup NAME...
//   independent_host PLATFORM_DIR MODULE call [--fail-create] [--extra-inputs]
//                    ROWS COLUMNS VALUE...    (column-major, any strtod form)
//
// Output, line by line:
//   mexVersion: TEXT
//   lookup NAME: defined | undefined
//   call: NAME(ARGUMENTS)              each platform call, as it happens
//   result: RxC, then R lines of C values in hexadecimal floating point
//   error: MESSAGE, then plhs[0]: null | set, as seen inside the error call
// --fail-create makes mxCreateDoubleMatrix return a null handle;
// --extra-inputs passes two more inputs and asks for no outputs (nlhs 0).
#include <dlfcn.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct mxArray {
  std::size_t rows, columns;
  std::vector<double> data;
  std::string role; // how the trace names it
};

namespace {

// What the current call needs: kept in one place for the platform functions,
// which receive nothing but their own arguments.
struct host_call {
  bool fail_create = false;
  std::vector<mxArray *> created;
  mxArray **plhs = nullptr;
  std::jmp_buf resume;
};
host_call *current;

const char *role_of(const mxArray *a) { return a ? a->role.c_str() : "null"; }

} // namespace

extern "C" {

double *mxGetPr(const mxArray *a) {
  std::printf("call: mxGetPr(%s)\n", role_of(a));
  return const_cast<double *>(a->data.data());
}

std::size_t mxGetM(const mxArray *a) {
  std::printf("call: mxGetM(%s)\n", role_of(a));
  return a->rows;
}

std::size_t mxGetN(const mxArray *a) {
  std::printf("call: mxGetN(%s)\n", role_of(a));
  return a->columns;
}

// Every input this host makes is a full real double matrix.
bool mxIsDouble(const mxArray *a) {
  std::printf("call: mxIsDouble(%s)\n", role_of(a));
  return true;
}

bool mxIsSparse(const mxArray *a) {
  std::printf("call: mxIsSparse(%s)\n", role_of(a));
  return false;
}

std::size_t mxGetNumberOfDimensions(const mxArray *a) {
  std::printf("call: mxGetNumberOfDimensions(%s)\n", role_of(a));
  return 2;
}

const char *mxGetClassName(const mxArray *a) {
  std::printf("call: mxGetClassName(%s)\n", role_of(a));
  return "double";
}

mxArray *mxCreateDoubleMatrix(std::size_t m, std::size_t n, int complexity) {
  std::printf("call: mxCreateDoubleMatrix(%zu, %zu, %d)\n", m, n, complexity);
  if (current->fail_create) return nullptr;
  // Filled with NaNs, so that an element the gateway does not write shows.
  auto *a = new mxArray{m, n, std::vector<double>(m * n + 1, std::nan("1")), "created"};
  current->created.push_back(a);
  return a;
}

[[noreturn]] void mexErrMsgTxt(const char *message) {
  std::printf("call: mexErrMsgTxt\nerror: %s\nplhs[0]: %s\n", message,
              current->plhs[0] ? "set" : "null");
  std::longjmp(current->resume, 1);
}

} // extern "C"

namespace {

using gateway_function = void(int, mxArray **, int, const mxArray **);
using version_function = const char *();

void preload_empty_platform(const std::string &dir) {
  for (const char *name : {"libmx.so", "libmex.so", "libmat.so"}) {
    const std::string path = dir + "/" + name;
    if (!dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      std::fprintf(stderr, "independent_host: %s\n", dlerror());
      std::exit(2);
    }
  }
}

void print_result(const mxArray *a) {
  std::printf("result: %zux%zu\n", a->rows, a->columns);
  for (std::size_t r = 0; r < a->rows; ++r) {
    for (std::size_t c = 0; c < a->columns; ++c)
      std::printf(c ? " %a" : "%a", a->data[c * a->rows + r]);
    std::printf("\n");
  }
}

// Calls the gateway; false when it ended through mexErrMsgTxt.  Nothing
// here changes between setjmp and longjmp.
bool gateway_returned(host_call &call, gateway_function *gateway, int nlhs, mxArray **plhs,
                      int nrhs, const mxArray **prhs) {
  call.plhs = plhs;
  current = &call;
  std::fflush(stdout);
  if (setjmp(call.resume) != 0) return false;
  gateway(nlhs, plhs, nrhs, prhs);
  std::fflush(stdout);
  return true;
}

int call_module(gateway_function *gateway, int argc, char **argv) {
  host_call call;
  bool extra_inputs = false;
  int arg = 0;
  for (; arg < argc && argv[arg][0] == '-'; ++arg) {
    if (!std::strcmp(argv[arg], "--fail-create")) call.fail_create = true;
    else if (!std::strcmp(argv[arg], "--extra-inputs")) extra_inputs = true;
    else return 2;
  }
  if (argc - arg < 2) return 2;
  mxArray input{std::strtoul(argv[arg], nullptr, 10), std::strtoul(argv[arg + 1], nullptr, 10), {}, "prhs[0]"};
  arg += 2;
  if ((std::size_t)(argc - arg) != input.rows * input.columns) return 2;
  for (; arg < argc; ++arg) input.data.push_back(std::strtod(argv[arg], nullptr));
  input.data.push_back(0.0);
  mxArray second{2, 1, {7.0, 8.0, 0.0}, "prhs[1]"}, third{1, 1, {9.0, 0.0}, "prhs[2]"};
  const mxArray *prhs[3] = {&input, &second, &third};

  // Not null, so that the gateway must store the null handle itself.
  mxArray untouched{0, 0, {0.0}, "untouched"};
  mxArray *plhs[1] = {&untouched};
  int status = 1;
  if (gateway_returned(call, gateway, extra_inputs ? 0 : 1, plhs, extra_inputs ? 3 : 1, prhs)) {
    if (plhs[0] == &untouched) {
      std::printf("no result\n");
      status = 2;
    } else {
      print_result(plhs[0]);
      status = 0;
    }
  }
  current = nullptr;
  for (mxArray *a : call.created) delete a;
  return status;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 4) return 2;
  preload_empty_platform(argv[1]);
  void *module = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "independent_host: %s\n", dlerror());
    return 2;
  }
  auto *version = reinterpret_cast<version_function *>(dlsym(module, "mexVersion"));
  std::printf("mexVersion: %s\n", version ? version() : "(none)");
  const std::string command = argv[3];
  int status = 0;
  if (command == "lookup") {
    for (int i = 4; i < argc; ++i)
      std::printf("lookup %s: %s\n", argv[i], dlsym(module, argv[i]) ? "defined" : "undefined");
  } else if (command == "call") {
    auto *gateway = reinterpret_cast<gateway_function *>(dlsym(module, "mexFunction"));
    status = gateway ? call_module(gateway, argc - 4, argv + 4) : 2;
  } else if (command != "version") {
    status = 2;
  }
  std::fflush(stdout);
  return status;
}
