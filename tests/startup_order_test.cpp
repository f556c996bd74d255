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

struct Extent {
	Elf64_Addr start;
	Elf64_Addr end;
};

template <typename T>
T read_at(const std::string &image, std::size_t offset)
{
	T value;
	if (offset > image.size() || image.size() - offset < sizeof value)
		throw std::out_of_range("the executable is cut short");
	image.copy(reinterpret_cast<char *>(&value), sizeof value, offset);
	return value;
}

/* Where each function in the executable's symbol table lies. */
std::map<std::string, Extent> functions(const std::string &image)
{
	const auto header = read_at<Elf64_Ehdr>(image, 0);
	auto section = [&](std::size_t index) {
		const std::size_t offset = index * sizeof(Elf64_Shdr);
		return read_at<Elf64_Shdr>(image, header.e_shoff + offset);
	};

	std::map<std::string, Extent> found;
	for (std::size_t i = 0; i < header.e_shnum; i++) {
		const auto symbols = section(i);
		if (symbols.sh_type != SHT_SYMTAB)
			continue;
		const auto names = section(symbols.sh_link);
		for (std::size_t offset = 0; offset < symbols.sh_size;
		     offset += sizeof(Elf64_Sym)) {
			const auto symbol = read_at<Elf64_Sym>(
			        image, symbols.sh_offset + offset);
			const int type = ELF64_ST_TYPE(symbol.st_info);
			if ((type != STT_FUNC && type != STT_GNU_IFUNC) ||
			    symbol.st_shndx == SHN_UNDEF)
				continue;
			const std::size_t name =
			        names.sh_offset + symbol.st_name;
			const std::size_t name_end = image.find('\0', name);
			if (name_end == std::string::npos)
				throw std::out_of_range("unterminated name");
			found.emplace(image.substr(name, name_end - name),
			              Extent{symbol.st_value,
			                     symbol.st_value + symbol.st_size});
		}
	}
	return found;
}

TEST(StartupOrder, KeepsStartupFunctionsTogether)
{
	if (!STARTUP_ORDERED)
		GTEST_SKIP()
		        << "tavrok was linked without lld (ld.lld not found or "
		           "not able to link with these flags, or "
		           "TAVROK_STARTUP_ORDER=OFF), so the start-up "
		           "ordering is not applied";

	std::ifstream order(STARTUP_ORDER_PATH);
	ASSERT_TRUE(order) << "cannot open " << STARTUP_ORDER_PATH;
	std::vector<std::string> names;
	/* lld skips comment lines, such as the one that heads the file. */
	for (std::string name; std::getline(order, name);)
		if (name.rfind('#', 0) != 0)
			names.push_back(name);

	std::ifstream file(TAVROK_PATH, std::ios::binary);
	ASSERT_TRUE(file) << "cannot open " << TAVROK_PATH;
	const auto held = functions({std::istreambuf_iterator<char>(file), {}});

	/*
	 * Each library's names are counted apart, so that one library's
	 * names cannot make up for another's that the file no longer matches,
	 * as when the C library's names all match under another C++ library.
	 * The C++ runtime's names are the mangled ones.
	 */
	struct Library {
		const char *what;
		std::size_t named = 0;
		std::size_t present = 0;
	};
	Library cxx{"C++ runtime"}, rest{"C library"};
	Elf64_Addr low = ~Elf64_Addr{0}, high = 0;
	for (const auto &name : names) {
		Library &library = name.rfind("_Z", 0) == 0 ? cxx : rest;
		library.named++;
		auto function = held.find(name);
		if (function == held.end())
			continue;
		library.present++;
		low = std::min(low, function->second.start);
		high = std::max(high, function->second.end);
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
