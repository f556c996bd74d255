/*
 * Reads the built executable's ELF headers to check that it is linked for a fixed address and
 * starts without a dynamic loader. The file header is checked first, because its offset and count
 * lead to the program headers.
 */
#include "tested_build.h"

#include <elf.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace
{

TEST(Executable, IsStaticAndNotPositionIndependent)
{
	std::ifstream file(TAVROK_PATH, std::ios::binary);
	ASSERT_TRUE(file) << "cannot open " << TAVROK_PATH;
	const std::string image{std::istreambuf_iterator<char>(file), {}};
	ASSERT_GE(image.size(), sizeof(Elf64_Ehdr));

	Elf64_Ehdr header;
	image.copy(reinterpret_cast<char *>(&header), sizeof header);
	ASSERT_EQ(image.compare(0, SELFMAG, ELFMAG), 0);
	ASSERT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
	EXPECT_EQ(header.e_machine, EM_X86_64);
	EXPECT_EQ(header.e_type, ET_EXEC) << "a PIE is of type ET_DYN";
	ASSERT_EQ(header.e_phentsize, sizeof(Elf64_Phdr));
	// string::copy takes fewer bytes than asked near the end of the image, which would leave part
	// of a segment unset.
	ASSERT_LE(header.e_phoff + header.e_phnum * sizeof(Elf64_Phdr),
	          image.size());

	for (unsigned i = 0; i < header.e_phnum; i++) {
		Elf64_Phdr segment;
		image.copy(reinterpret_cast<char *>(&segment), sizeof segment,
		           header.e_phoff + i * sizeof segment);
		// A static PIE names no interpreter either, but it does have a dynamic section, so both
		// types are looked for.
		EXPECT_NE(segment.p_type, PT_INTERP)
		        << "it names a program interpreter";
		EXPECT_NE(segment.p_type, PT_DYNAMIC)
		        << "it has a dynamic section";
	}
}

} // namespace
