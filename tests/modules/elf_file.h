// Reads what the packaging tests check straight from an ELF file: class,
// machine, dynamic section, dynamic symbols with their versions, and the
// version definitions.  Both 32- and 64-bit files, little-endian.
#pragma once

#include <elf.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace mexconv_test {

// Turns the bytes of an ELF file into plain structures that tests can compare. read_elf_file loads
// the whole file, checks the magic and the byte order, and picks the 32- or 64-bit types for the
// read template, which takes its data through image. Version names are collected into a table
// first, because a symbol's version is recorded only as an index; the dynamic entries and the
// symbols follow. Values are copied without swapping bytes, so the machine running this must be
// little-endian too.
struct elf_symbol {
  std::string name;
  bool defined = false;      // st_shndx != SHN_UNDEF
  bool absolute = false;     // st_shndx == SHN_ABS
  unsigned type = 0;         // STT_*
  unsigned binding = 0;      // STB_*
  std::string version;       // "" when unversioned or local
  bool default_version = false; // name@@version rather than name@version
};

struct elf_version_definition {
  std::string name;
  // Set for the definition that names the file itself rather than a version given to symbols.
  bool base = false;
};

struct elf_file {
  unsigned elf_class = 0; // ELFCLASS32 / ELFCLASS64
  unsigned machine = 0;   // EM_*
  std::vector<std::string> needed; // in the order recorded
  // Repeated tags are kept, so a caller can count them; the closing DT_NULL is left out.
  std::vector<std::int64_t> dynamic_tags;
  std::vector<elf_symbol> dynamic_symbols; // without the null entry
  std::vector<elf_version_definition> version_definitions;
};

namespace elf_detail {

// Both type sets offer the same names for structures whose sizes and field orders differ, so read
// is written only once.
struct types32 {
  using Ehdr = Elf32_Ehdr; using Shdr = Elf32_Shdr; using Sym = Elf32_Sym;
  using Dyn = Elf32_Dyn;
  static unsigned sym_type(unsigned char info) { return ELF32_ST_TYPE(info); }
  static unsigned sym_bind(unsigned char info) { return ELF32_ST_BIND(info); }
};
struct types64 {
  using Ehdr = Elf64_Ehdr; using Shdr = Elf64_Shdr; using Sym = Elf64_Sym;
  using Dyn = Elf64_Dyn;
  static unsigned sym_type(unsigned char info) { return ELF64_ST_TYPE(info); }
  static unsigned sym_bind(unsigned char info) { return ELF64_ST_BIND(info); }
};

class image {
public:
  explicit image(std::vector<char> bytes) : bytes_(std::move(bytes)) {}
  template <class T> T at(std::size_t offset) const {
    if (offset + sizeof(T) > bytes_.size()) throw std::runtime_error("ELF file truncated");
    T value;
    // A file offset need not be aligned for T, so the bytes are copied rather than read through a
    // cast pointer. T must be trivially copyable.
    std::memcpy(&value, bytes_.data() + offset, sizeof value);
    return value;
  }
  std::string string_at(std::size_t offset) const {
    if (offset >= bytes_.size()) throw std::runtime_error("ELF string out of range");
    return std::string(bytes_.data() + offset);
  }

private:
  std::vector<char> bytes_;
};

template <class T> elf_file read(const image &file) {
  elf_file out;
  const auto header = file.at<typename T::Ehdr>(0);
  out.elf_class = header.e_ident[EI_CLASS];
  out.machine = header.e_machine;
  std::vector<typename T::Shdr> sections;
  for (unsigned i = 0; i < header.e_shnum; ++i)
    sections.push_back(file.at<typename T::Shdr>(header.e_shoff + i * header.e_shentsize));
  // Callers pass a section's sh_link, which for these sections is the number of the string table
  // that their name offsets refer to.
  auto string = [&](unsigned section, std::size_t offset) {
    return file.string_at(sections.at(section).sh_offset + offset);
  };

  // Version definitions, by index; needed versions, by index.
  std::vector<std::string> version_name(1 << 15);
  // Definitions and needed versions share one range of indices, so both fill the same table. It
  // has 32768 places because an index has 15 bits.
  for (const auto &s : sections) {
    if (s.sh_type == SHT_GNU_verdef) {
      std::size_t at = s.sh_offset;
      for (unsigned n = 0; n < s.sh_info; ++n) {
        const auto def = file.at<Elf32_Verdef>(at); // same layout in both classes
        // The first auxiliary entry holds the version's own name; further ones would name its
        // parents and are not read. vd_aux and vd_next are byte distances from the current record,
        // not from the start of the section.
        const auto aux = file.at<Elf32_Verdaux>(at + def.vd_aux);
        const std::string name = string(s.sh_link, aux.vda_name);
        out.version_definitions.push_back({name, (def.vd_flags & VER_FLG_BASE) != 0});
        version_name[def.vd_ndx] = name;
        at += def.vd_next;
      }
    } else if (s.sh_type == SHT_GNU_verneed) {
      std::size_t at = s.sh_offset;
      for (unsigned n = 0; n < s.sh_info; ++n) {
        const auto need = file.at<Elf32_Verneed>(at);
        std::size_t aux_at = at + need.vn_aux;
        for (unsigned a = 0; a < need.vn_cnt; ++a) {
          const auto aux = file.at<Elf32_Vernaux>(aux_at);
          // The top bit is a flag and not part of the index: 0x8003 stands for index 3.
          version_name[aux.vna_other & 0x7fff] = string(s.sh_link, aux.vna_name);
          aux_at += aux.vna_next;
        }
        at += need.vn_next;
      }
    }
  }

  for (const auto &s : sections) {
    if (s.sh_type == SHT_DYNAMIC) {
      for (std::size_t at = s.sh_offset; at + sizeof(typename T::Dyn) <= s.sh_offset + s.sh_size;
           at += sizeof(typename T::Dyn)) {
        const auto entry = file.at<typename T::Dyn>(at);
        // The section may have spare entries after the first null one, and they must not be
        // reported as tags.
        if (entry.d_tag == DT_NULL) break;
        out.dynamic_tags.push_back(entry.d_tag);
        if (entry.d_tag == DT_NEEDED) out.needed.push_back(string(s.sh_link, entry.d_un.d_val));
      }
    }
  }

  // Points into sections, which must not grow from here on, or the pointer would dangle.
  const typename T::Shdr *versym = nullptr;
  for (const auto &s : sections)
    if (s.sh_type == SHT_GNU_versym) versym = &s;
  for (const auto &s : sections) {
    if (s.sh_type != SHT_DYNSYM) continue;
    const std::size_t count = s.sh_size / sizeof(typename T::Sym);
    // Entry 0 is the reserved null symbol. The version table runs parallel to the symbols, so i
    // selects the matching entry in both.
    for (std::size_t i = 1; i < count; ++i) {
      const auto sym = file.at<typename T::Sym>(s.sh_offset + i * sizeof(typename T::Sym));
      elf_symbol symbol;
      symbol.name = string(s.sh_link, sym.st_name);
      symbol.defined = sym.st_shndx != SHN_UNDEF;
      symbol.absolute = sym.st_shndx == SHN_ABS;
      symbol.type = T::sym_type(sym.st_info);
      symbol.binding = T::sym_bind(sym.st_info);
      if (versym) {
        const auto index = file.at<Elf32_Half>(versym->sh_offset + i * sizeof(Elf32_Half));
        // Indices 0 and 1 mean local and global without a version name. For a defined symbol,
        // 0x0002 gives the name at index 2 as the default version, and 0x8002 gives the same name
        // as a non-default one.
        if ((index & 0x7fff) > VER_NDX_GLOBAL) symbol.version = version_name[index & 0x7fff];
        symbol.default_version = symbol.defined && (index & 0x8000) == 0;
      }
      out.dynamic_symbols.push_back(symbol);
    }
  }
  return out;
}

} // namespace elf_detail

inline elf_file read_elf_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  elf_detail::image file(std::vector<char>(std::istreambuf_iterator<char>(in), {}));
  // The identification bytes have the same layout in both classes, so they can be read before the
  // class is known.
  const auto ident = file.at<std::array<unsigned char, EI_NIDENT>>(0);
  if (std::memcmp(ident.data(), ELFMAG, SELFMAG) != 0) throw std::runtime_error(path + " is not ELF");
  if (ident[EI_DATA] != ELFDATA2LSB) throw std::runtime_error(path + " is not little-endian");
  return ident[EI_CLASS] == ELFCLASS64 ? elf_detail::read<elf_detail::types64>(file)
                                       : elf_detail::read<elf_detail::types32>(file);
}

} // namespace mexconv_test
