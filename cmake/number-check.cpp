/*
 * Run by the build before tavrok is linked, and built as tavrok is. tavrok
 * reads its number with the C++ library's extraction of a float, so that
 * library must scan and round as tavrok documents; then it multiplies in
 * single precision and writes the product, which the build's flags must
 * leave as documented, subnormal numbers included. This exits 0 when all
 * of it holds; otherwise it names the first input that it reads or turns
 * into minutes differently.
 */
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

int main()
{
	constexpr float minutes_per_hour = 60.0f;
	struct Reading {
		const char *input;
		float value;
		const char *unread;
		const char *minutes;
	};
	const Reading readings[] = {
	        {"1.5days", 1.5f, "days", "90"},
	        {"7b", 7.0f, "b", "420"},
	        {"1e5f", 1e5f, "f", "6e+06"},
	        {"0x1A", 0.0f, "x1A", "0"},
	        {"inf", 0.0f, "inf", "0"},
	        {"nan", 0.0f, "nan", "0"},
	        {"1.5e", 0.0f, "", "0"},
	        {"-1e-50", -0.0f, "", "-0"},
	        /*
	         * Rounded through a double first, this would read as 0. A
	         * build that flushes subnormal numbers to zero, as one with
	         * -ffast-math does, gives 0 minutes.
	         */
	        {"7.0064923216240861e-46",
	         std::numeric_limits<float>::denorm_min(), "", "8.40779e-44"},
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
		std::ostringstream out;
		out << value * minutes_per_hour;
		if (out.str() != expected.minutes) {
			std::fprintf(
			        stderr,
			        "The build does not turn hours into minutes "
			        "as tavrok documents: it turns %s hours "
			        "into %s minutes, where tavrok writes %s. "
			        "Build tavrok without -ffast-math, -Ofast "
			        "or other flags that flush subnormal "
			        "numbers to zero.\n",
			        expected.input, out.str().c_str(),
			        expected.minutes);
			return 1;
		}
	}
	return 0;
}
