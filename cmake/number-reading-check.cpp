/*
 * Run by the build before tavrok is linked, and built as tavrok is. tavrok
 * reads its number with the C++ library's extraction of a float, so that
 * library must scan and round as tavrok documents. This exits 0 when it
 * does; otherwise it names the first input that it reads differently.
 */
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

int main()
{
	struct Reading {
		const char *input;
		float value;
		const char *unread;
	};
	const Reading readings[] = {
	        {"1.5days", 1.5f, "days"},
	        {"7b", 7.0f, "b"},
	        {"1e5f", 1e5f, "f"},
	        {"0x1A", 0.0f, "x1A"},
	        {"inf", 0.0f, "inf"},
	        {"nan", 0.0f, "nan"},
	        {"1.5e", 0.0f, ""},
	        {"-1e-50", -0.0f, ""},
	        /* Rounded through a double first, this would give 0. */
	        {"7.0064923216240861e-46",
	         std::numeric_limits<float>::denorm_min(), ""},
	};

	for (const auto &expected : readings) {
		std::istringstream in(expected.input);
		float value = 0.0f;
		in >> value;
		const std::string unread(
		        std::istreambuf_iterator<char>(in.rdbuf()), {});
		if (std::memcmp(&value, &expected.value, sizeof value) != 0 ||
		    unread != expected.unread) {
			std::fprintf(
			        stderr,
			        "The C++ library does not read numbers as "
			        "tavrok documents: it reads \"%s\" as %g "
			        "and leaves \"%s\" unread, where tavrok "
			        "reads %g and leaves \"%s\". Build tavrok "
			        "with GNU libstdc++, which does (with clang, "
			        "leave out -stdlib=libc++).\n",
			        expected.input, static_cast<double>(value),
			        unread.c_str(),
			        static_cast<double>(expected.value),
			        expected.unread);
			return 1;
		}
	}
	return 0;
}
