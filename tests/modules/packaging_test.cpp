// The module files as built (the three deliverables, convReduce and
// convExpand): what each carries, exports, imports and
// records as needed, read from the ELF files themselves.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "elf_file.h"

namespace {

using mexconv_test::elf_file;
using mexconv_test::elf_symbol;
using names = std::set<std::string>;

// Compares the ELF dynamic information of each built module with a table of what that module
// should contain. The fixture reads the file named by its parameter, and the tests then check
// separate aspects of the parsed elf_file. Dynamic symbols are divided by whether they are
// defined: defined ones must match the exports, undefined ones the imports. The comparisons are
// exact in both directions, so a new library call or export in a module needs a matching change in
// the table.
struct module_file {
  const char *name;
  const char *path;
  unsigned elf_class, machine;
  // A vector, because the order of the needed libraries is compared too; the symbol lists are
  // sets, where order and repetition do not count.
  std::vector<std::string> needed;
  names exported;
  names platform_imports, system_imports;
};

// Shared by the x86-64 modules. The i386 build spells out its own list, which has no libstdc++.
const std::vector<std::string> needed_x86_64 = {"libmx.so", "libmex.so", "libmat.so",
                                                "libm.so.6", "libstdc++.so.6",
                                                "libpthread.so.0", "libc.so.6"};
// Imports cover every branch of the code, so this list may hold calls that a run on ordinary input
// never makes, such as mxGetClassName.
const names platform_calls = {"mxIsDouble", "mxIsSparse", "mxGetNumberOfDimensions",
                              "mxGetClassName", "mxGetPr", "mxGetM", "mxGetN",
                              "mxCreateDoubleMatrix", "mexErrMsgTxt"};

// convReduce and convExpand: their argument checks (a kernel cell's
// elements included), and the whole library.
const names conv_platform_calls = {
    "mxIsDouble",           "mxIsComplex",       "mxIsSparse",      "mxIsChar",
    "mxIsNumeric",          "mxIsLogical",       "mxGetClassID",    "mxGetClassName",
    "mxGetElementSize",     "mxGetNumberOfDimensions", "mxGetDimensions", "mxGetNumberOfElements",
    "mxGetScalar",       "mxGetPr",         "mxGetData",
    "mxGetImagData",        "mxGetM",            "mxGetN",          "mxCreateDoubleMatrix",
    "mxCreateNumericArray", "mxDestroyArray",    "mexErrMsgIdAndTxt", "mexPrintf",
    "mxCreateUninitNumericArray", "mxIsCell",    "mxGetCell"};
const names conv_system_calls = {"malloc", "free",     "printf",   "putchar",
                                 "strcmp", "sqrt",     "snprintf", "vsnprintf"};
// convExpand also copies 'Into' into its result.
const names expand_system_calls = {"malloc", "free",     "printf",    "putchar", "strcmp",
                                   "sqrt",   "snprintf", "vsnprintf", "memcpy"};

// The entries copy the lists above, which must therefore be defined earlier in this file to be
// initialised first.
const module_file all_modules[] = {
    {"edges.mexa64", EDGES_MEXA64, ELFCLASS64, EM_X86_64, needed_x86_64, {"mexVersion"}, {},
     {"malloc", "free", "printf", "putchar", "strcmp", "sqrt"}},
    {"colDots.mexa64", COLDOTS_MEXA64, ELFCLASS64, EM_X86_64, needed_x86_64,
     {"mexFunction", "mexVersion"}, platform_calls,
     {"printf", "sprintf", "putchar", "strcmp", "sqrt"}},
    {"colDots.mexglx", COLDOTS_MEXGLX, ELFCLASS32, EM_386,
     {"libmx.so", "libmex.so", "libmat.so", "libm.so.6", "libpthread.so.0", "libc.so.6"},
     {"mexFunction", "mexVersion"}, platform_calls, {"printf", "sprintf"}},
    {"convReduce.mexa64", CONVREDUCE_MEXA64, ELFCLASS64, EM_X86_64, needed_x86_64,
     {"mexFunction", "mexVersion"}, conv_platform_calls, conv_system_calls},
    {"convExpand.mexa64", CONVEXPAND_MEXA64, ELFCLASS64, EM_X86_64, needed_x86_64,
     {"mexFunction", "mexVersion"}, conv_platform_calls, expand_system_calls},
};

void PrintTo(const module_file &m, std::ostream *os) { *os << m.name; }

class ModuleFile : public ::testing::TestWithParam<module_file> {
protected:
  // Read anew for each test, since GoogleTest constructs a fixture object per test.
  elf_file elf = mexconv_test::read_elf_file(GetParam().path);

  // GNU ld gives each version definition an absolute symbol of its own name.
  bool is_version_marker(const elf_symbol &s) const {
    // Both conditions are needed: the symbol is absolute and bears the name of a version
    // definition. In colDots.mexa64 this sets aside "MEX" and "colDots.mexa64", which would
    // otherwise count as exports.
    return s.absolute && std::any_of(elf.version_definitions.begin(), elf.version_definitions.end(),
                                     [&](const auto &d) { return d.name == s.name; });
  }
};

INSTANTIATE_TEST_SUITE_P(Modules, ModuleFile, ::testing::ValuesIn(all_modules),
                         [](const auto &info) {
                           std::string name = info.param.name;
                           // Test names may not contain a dot, so colDots.mexa64 becomes
                           // colDots_mexa64.
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST_P(ModuleFile, ClassAndMachine) {
  EXPECT_EQ(elf.elf_class, GetParam().elf_class);
  EXPECT_EQ(elf.machine, GetParam().machine);
}

TEST_P(ModuleFile, NeededLibrariesInOrder) { EXPECT_EQ(elf.needed, GetParam().needed); }

TEST_P(ModuleFile, DefinesExactlyTheEntryPointsAtTheDefaultVersionMEX) {
  names defined;
  for (const auto &s : elf.dynamic_symbols) {
    // Undefined symbols are the imports, which have their own test.
    if (!s.defined || is_version_marker(s)) continue;
    defined.insert(s.name);
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.type, (unsigned)STT_FUNC);
    EXPECT_EQ(s.binding, (unsigned)STB_GLOBAL);
    EXPECT_EQ(s.version, "MEX");
    EXPECT_TRUE(s.default_version);
  }
  EXPECT_EQ(defined, GetParam().exported);
}

TEST_P(ModuleFile, VersionDefinitionsAreTheFileNameAndMEX) {
  // An assertion rather than an expectation, because the lines below index both entries.
  ASSERT_EQ(elf.version_definitions.size(), 2u);
  EXPECT_EQ(elf.version_definitions[0].name, GetParam().name);
  EXPECT_TRUE(elf.version_definitions[0].base);
  EXPECT_EQ(elf.version_definitions[1].name, "MEX");
  EXPECT_FALSE(elf.version_definitions[1].base);
}

TEST_P(ModuleFile, ImportsExactlyTheFunctionsItCalls) {
  // An import without a version is counted as a platform call and one with a version as a system
  // call, so a call bound to the wrong kind of library shows up in both comparisons.
  names platform, system;
  for (const auto &s : elf.dynamic_symbols) {
    if (s.defined) continue;
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.type, (unsigned)STT_FUNC);
    EXPECT_EQ(s.binding, (unsigned)STB_GLOBAL) << "weak imports come from start files";
    // The platform libraries define no symbol versions; the C library does.
    (s.version.empty() ? platform : system).insert(s.name);
  }
  EXPECT_EQ(platform, GetParam().platform_imports);
  EXPECT_EQ(system, GetParam().system_imports);
}

TEST_P(ModuleFile, NoCodeRunsAtLoadAndNoSearchPathIsRecorded) {
  // The first five tags would have the loader run functions when the module is loaded or unloaded.
  // DT_RPATH and DT_RUNPATH would add library search directories, and DT_TEXTREL would mean
  // relocations that modify read-only segments.
  for (std::int64_t tag : {DT_INIT, DT_FINI, DT_INIT_ARRAY, DT_FINI_ARRAY, DT_PREINIT_ARRAY,
                           DT_RPATH, DT_RUNPATH, DT_TEXTREL}) {
    EXPECT_EQ(std::count(elf.dynamic_tags.begin(), elf.dynamic_tags.end(), tag), 0)
        << "dynamic tag " << tag;
  }
}

} // namespace
