#include "tested_build.h"

#include <algorithm>
#include <elf.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

template <typename T>
T read_at(const std::string &image, std::size_t offset)
{
	T value;
	if (offset > image.size() || image.size() - offset < sizeof value)
		throw std::out_of_range("the executable is cut short");
	image.copy(reinterpret_cast<char *>(&value), sizeof value, offset);
	return value;
}

/* The defined symbols of the executable's symbol table, by name. */
std::map<std::string, Elf64_Sym> symbols(const std::string &image)
{
	const auto header = read_at<Elf64_Ehdr>(image, 0);
	auto section = [&](std::size_t index) {
		const std::size_t offset = index * sizeof(Elf64_Shdr);
		return read_at<Elf64_Shdr>(image, header.e_shoff + offset);
	};

	std::map<std::string, Elf64_Sym> found;
	for (std::size_t i = 0; i < header.e_shnum; i++) {
		const auto table = section(i);
		if (table.sh_type != SHT_SYMTAB)
			continue;
		const auto names = section(table.sh_link);
		for (std::size_t offset = 0; offset < table.sh_size;
		     offset += sizeof(Elf64_Sym)) {
			const auto symbol = read_at<Elf64_Sym>(
			        image, table.sh_offset + offset);
			if (symbol.st_shndx == SHN_UNDEF)
				continue;
			const std::size_t name =
			        names.sh_offset + symbol.st_name;
			const std::size_t name_end = image.find('\0', name);
			if (name_end == std::string::npos)
				throw std::out_of_range("unterminated name");
			found.emplace(image.substr(name, name_end - name),
			              symbol);
		}
	}
	return found;
}

TEST(StartupOrder, KeepsStartupFunctionsTogether)
{
	if (!STARTUP_ORDER_ASKED)
		GTEST_SKIP() << "TAVROK_STARTUP_ORDER is OFF, so tavrok is "
		                "linked unordered";

	std::ifstream file(TAVROK_PATH, std::ios::binary);
	ASSERT_TRUE(file) << "cannot open " << TAVROK_PATH;
	const auto held = symbols({std::istreambuf_iterator<char>(file), {}});
	if (held.empty())
		GTEST_SKIP() << "tavrok was linked without a symbol table, so "
		                "where its functions lie cannot be seen";
	/* The link marks an executable that lld linked in order. */
	if (held.count("tavrok_linked_in_startup_order") == 0)
		GTEST_SKIP() << "tavrok was linked unordered; its link printed "
		                "why";

	std::ifstream order(STARTUP_ORDER_PATH);
	ASSERT_TRUE(order) << "cannot open " << STARTUP_ORDER_PATH;
	std::vector<std::string> names;
	/* lld skips comment lines, such as the one that heads the file. */
	for (std::string name; std::getline(order, name);)
		if (name.rfind('#', 0) != 0)
			names.push_back(name);

	/*
	 * The mangled names, the C++ runtime's, are counted apart from the
	 * rest, the C library's with main and _start, so that one group
	 * cannot make up for the other where the file no longer matches it,
	 * as when the C library's names all match under another C++ library.
	 */
	struct Library {
		const char *what;
		std::size_t named = 0;
		std::size_t present = 0;
	};
	Library cxx{"mangled (C++ runtime)"}, rest{"unmangled (C library)"};
	Elf64_Addr low = ~Elf64_Addr{0}, high = 0;
	for (const auto &name : names) {
		Library &library = name.rfind("_Z", 0) == 0 ? cxx : rest;
		library.named++;
		auto symbol = held.find(name);
		if (symbol == held.end())
			continue;
		const int type = ELF64_ST_TYPE(symbol->second.st_info);
		if (type != STT_FUNC && type != STT_GNU_IFUNC)
			continue;
		library.present++;
		low = std::min(low, symbol->second.st_value);
		high = std::max(high, symbol->second.st_value +
		                              symbol->second.st_size);
	}
	for (const auto &library : {cxx, rest}) {
		const std::size_t missing = library.named - library.present;
		if (library.named == 0 || missing * 10 > library.named) {
			ADD_FAILURE()
			        << "only " << library.present << " of the "
			        << library.named << " " << library.what
			        << " functions in " << STARTUP_ORDER_PATH
			        << " are in tavrok, where nine in ten "
			           "should be: regenerate the file with "
			           "bench/startup-order.sh";
		}
	}
	/* The span means nothing while the file does not match. */
	if (HasFailure())
		return;

	/* Unordered, the same functions spread over about a megabyte. */
	constexpr Elf64_Addr limit = 512 * 1024;
	EXPECT_LE(high - low, limit)
	        << cxx.present + rest.present
	        << " functions named in the ordering file lie over "
	        << (high - low) / 1024 << " KiB: the ordering was not applied";
}

} // namespace
