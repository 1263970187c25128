// Clean upper register state on return.  Code that has used the 256- or
// 512-bit registers must clear their upper halves (vzeroupper) before it
// returns: otherwise every later SSE instruction of the caller pays for a
// state transition (or a false dependency) on many processors.
//
// Checked two ways: statically, over the disassembly of the library and of
// every module, for every function on every path out of it; and at run time,
// after each block kernel of each level and after each operation, with
// XGETBV(ECX = 1), which reports whether the upper state is in use, where
// the CPU offers it.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../cpu/cpu_features.h"
#include "convolve.h"
#include "interior.h"
#include "upper_state_scan.h"

namespace {

// ------------------------------------------------------------ statically

struct binary {
  const char *what, *path;
};

const binary binaries[] = {
    {"library", CONVOLVE_LIBRARY},       {"edges", EDGES_MEXA64},
    {"colDots", COLDOTS_MEXA64},         {"convReduce", CONVREDUCE_MEXA64},
    {"convExpand", CONVEXPAND_MEXA64},
};

class StaticScan : public ::testing::TestWithParam<binary> {};

TEST_P(StaticScan, NoFunctionLeavesWithDirtyUpperState) {
  const std::string command = std::string("objdump -drC --no-show-raw-insn -w '") +
                              GetParam().path + "'";
  std::FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr) << command;
  const std::vector<upper_state::function> functions = upper_state::parse_disassembly(pipe);
  ASSERT_EQ(pclose(pipe), 0) << command;
  ASSERT_GT(functions.size(), 10u) << "no disassembly from " << command;
  int wide = 0;
  for (const upper_state::function &f : functions) {
    for (const upper_state::finding &x : upper_state::dirty_exits(f))
      ADD_FAILURE() << x.function << " leaves at 0x" << std::hex << x.address << " ("
                    << x.instruction << ") with the upper halves of ymm/zmm in use";
    for (const upper_state::instruction &i : f.code)
      if (upper_state::touches_wide_registers(i.text)) {
        ++wide;
        break;
      }
  }
  // The library and the modules that carry it have vector kernels; a scan
  // that finds none would check nothing.
  if (std::string(GetParam().what) != "colDots") {
    EXPECT_GT(wide, 0) << "no wide code found";
  }
}

INSTANTIATE_TEST_SUITE_P(Binaries, StaticScan, ::testing::ValuesIn(binaries),
                         [](const auto &info) { return std::string(info.param.what); });

// The scan itself, on small disassemblies: a dirty return through each kind
// of path, and clean ones that it must accept.
upper_state::function parsed(const std::string &body) {
  std::FILE *f = tmpfile();
  std::fputs(("0000000000001000 <f>:\n" + body).c_str(), f);
  std::rewind(f);
  std::vector<upper_state::function> fs = upper_state::parse_disassembly(f);
  std::fclose(f);
  return fs.empty() ? upper_state::function{} : fs[0];
}

TEST(StaticScanRules, FindsDirtyExitsOnEveryKindOfPath) {
  struct example {
    const char *what;
    const char *code;
    std::size_t dirty_exits;
  } examples[] = {
      {"straight line, cleared", "    1000:\tvaddpd %ymm0,%ymm1,%ymm2\n    1004:\tvzeroupper\n"
                                 "    1007:\tret\n", 0},
      {"straight line, not cleared", "    1000:\tvaddpd %zmm0,%zmm1,%zmm2\n    1006:\tret\n", 1},
      {"no wide registers", "    1000:\taddpd %xmm0,%xmm1\n    1004:\tret\n", 0},
      {"only zmm16-31, which vzeroupper leaves alone",
       "    1000:\tvmovq  %rax,%xmm31\n    1006:\tvmovdqa32 %zmm29,%zmm30\n    100c:\tret\n", 0},
      {"cleared on one branch only",
       "    1000:\tvmovupd %ymm0,(%rdi)\n    1004:\tje     100c <f+0xc>\n"
       "    1006:\tvzeroupper\n    1009:\tret\n    100c:\tret\n", 1},
      {"dirtied in a loop after the clearing",
       "    1000:\tvzeroupper\n    1003:\tret\n    1004:\tvaddpd %ymm0,%ymm1,%ymm2\n"
       "    1008:\tjne    1004 <f+0x4>\n    100a:\tjmp    1003 <f+0x3>\n", 0},
      {"tail call while dirty",
       "    1000:\tvmovapd %ymm1,%ymm0\n    1004:\tjmp    2000 <g>\n", 1},
      {"tail call through a relocation",
       "    1000:\tvmovapd %ymm1,%ymm0\n"
       "    1004:\tjmp    1009 <f+0x9>\t1005: R_X86_64_PLT32\tg-0x4\n"
       "    1009:\tvzeroupper\n    100c:\tret\n", 1},
      {"call while dirty, cleared after", "    1000:\tvmovapd %ymm1,%ymm0\n"
                                          "    1004:\tcall   2000 <g>\n    1009:\tvzeroupper\n"
                                          "    100c:\trepz ret\n", 0},
  };
  for (const example &e : examples)
    EXPECT_EQ(upper_state::dirty_exits(parsed(e.code)).size(), e.dirty_exits) << e.what;

  // A cold part is followed as part of its function: the dirty return is
  // found there, and the part is not checked again on its own.
  const upper_state::function with_cold =
      parsed("    1000:\tvmovapd %ymm1,%ymm0\n    1004:\tjne    2000 <f.cold>\n"
             "    1006:\tvzeroupper\n    1009:\tret\n"
             "0000000000002000 <f.cold>:\n    2000:\tret\n");
  EXPECT_EQ(upper_state::dirty_exits(with_cold).size(), 1u) << "a dirty return in the cold part";
}

// ------------------------------------------------------------ at run time

// The state components in use: bit 2 the upper halves of ymm0-15, bit 6
// the upper halves of zmm0-15.  (Bit 7, zmm16-31, is not cleared by
// vzeroupper and costs no SSE instruction anything.)
unsigned long long upper_in_use() {
  return mexconv::read_xinuse() & ((1ull << 2) | (1ull << 6));
}

#define SKIP_WITHOUT_XINUSE()                                                 \
  do {                                                                        \
    if (!mexconv::xinuse_offered())                                           \
      GTEST_SKIP() << "this CPU does not offer XGETBV with ECX = 1 (XINUSE)"; \
  } while (0)

// Blocks that reach each kernel family: steps 1, 2 and 3 along x, kernels
// from one tap to nine (five rows: the strips), both expand orders.
struct block_case {
  int kern_nx, kern_ny, dx, dy, count_x, count_y;
};
const block_case block_cases[] = {
    {1, 1, 1, 1, 40, 9},  {3, 3, 1, 1, 61, 7},   {5, 5, 1, 1, 70, 40}, {9, 2, 1, 2, 33, 5},
    {5, 5, 2, 2, 37, 9},  {2, 3, 2, 1, 45, 6},   {7, 7, 2, 1, 29, 8},  {4, 3, 3, 3, 30, 5},
    {1, 4, 2, 1, 50, 4},  {6, 1, 4, 1, 27, 3},
};

class Levels : public ::testing::TestWithParam<mexconv::simd_level> {};

TEST_P(Levels, BlockKernelsReturnWithCleanUpperState) {
  SKIP_WITHOUT_XINUSE();
  if (!mexconv::level_available(GetParam())) GTEST_SKIP() << "level not available on this CPU";
  const mexconv::block_kernels &kernels = mexconv::block_kernels_by_level[(int)GetParam()];
  for (const block_case &c : block_cases)
    for (bool zero_taps : {false, true}) {
      const int in_nx = (c.count_x - 1) * c.dx + c.kern_nx;
      const int in_ny = (c.count_y - 1) * c.dy + c.kern_ny;
      std::vector<double> large((std::size_t)in_nx * in_ny, 0.5), small(
          (std::size_t)c.count_x * c.count_y, 0.25),
          kern((std::size_t)c.kern_nx * c.kern_ny, 1.5);
      if (zero_taps) kern[0] = 0.0;
      mexconv::reduce_block r{large.data(), in_nx, kern.data(), c.kern_nx, c.kern_ny, 0, c.dx,
                              c.count_x, 0, c.dy, c.count_y, small.data(), c.count_x};
      r.zero_taps = zero_taps;
      kernels.reduce(r);
      EXPECT_EQ(upper_in_use(), 0u) << kernels.name << " reduce, kernel " << c.kern_nx << "x"
                                    << c.kern_ny << ", step " << c.dx;
      for (bool rows_first : {false, true}) {
        mexconv::expand_block e{small.data(), c.count_x, kern.data(), c.kern_nx, c.kern_ny, 0,
                                c.dx, c.count_x, 0, c.dy, c.count_y, large.data(), in_nx};
        e.rows_first = rows_first;
        e.zero_taps = zero_taps;
        kernels.expand(e);
        EXPECT_EQ(upper_in_use(), 0u) << kernels.name << " expand, kernel " << c.kern_nx << "x"
                                      << c.kern_ny << ", step " << c.dx;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(All, Levels,
                         ::testing::Values(mexconv::simd_level::scalar, mexconv::simd_level::sse2,
                                           mexconv::simd_level::avx2, mexconv::simd_level::avx512),
                         [](const auto &info) {
                           return std::string(mexconv::block_kernels_by_level[(int)info.param].name);
                         });

// The four operations, at the level the library chooses.
TEST(Operations, ReturnWithCleanUpperState) {
  SKIP_WITHOUT_XINUSE();
  const int n = 96, k = 5;
  std::vector<double> image(n * n, 1.0), small(n * n, 2.0), kern(k * k, 0.5), buf(k * k);
  kern[3] = 0.0;
  for (int step : {1, 2, 3}) {
    ASSERT_EQ(internal_reduce(image.data(), n, n, kern.data(), buf.data(), k, k, 0, step, n, 0,
                              step, n, small.data(), "zero"), 0);
    EXPECT_EQ(upper_in_use(), 0u) << "internal_reduce, step " << step;
    ASSERT_EQ(internal_expand(small.data(), kern.data(), buf.data(), k, k, 0, step, n, 0, step, n,
                              image.data(), n, n, "reflect1"), 0);
    EXPECT_EQ(upper_in_use(), 0u) << "internal_expand, step " << step;
    ASSERT_EQ(internal_wrap_reduce(image.data(), n, n, kern.data(), k, k, 0, step, n, 0, step, n,
                                   small.data()), 0);
    EXPECT_EQ(upper_in_use(), 0u) << "internal_wrap_reduce, step " << step;
    ASSERT_EQ(internal_wrap_expand(small.data(), kern.data(), k, k, 0, step, n, 0, step, n,
                                   image.data(), n, n), 0);
    EXPECT_EQ(upper_in_use(), 0u) << "internal_wrap_expand, step " << step;
  }
}

} // namespace
