#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <iostream>

/*
 * The manual's numbers need GNU libstdc++'s reading of them and arithmetic
 * in single precision that keeps subnormal numbers. Fast math in this
 * compile alone leaves them right: what flushes subnormal numbers to zero
 * is crtfastmath.o, which the compiler driver links where the option
 * reaches the link too, as it does from CMAKE_CXX_FLAGS. No compile sees
 * the link, so the options stop the compile that sees them. g++'s
 * -funsafe-math-optimizations defines no __FAST_MATH__, only the macros of
 * the options that it turns on; clang's defines none.
 */
#if defined(__FAST_MATH__)
#error "__FAST_MATH__ is defined: leave out -ffast-math and -Ofast"
#elif defined(__ASSOCIATIVE_MATH__) && defined(__RECIPROCAL_MATH__)
#error "unsafe math is on: leave out -funsafe-math-optimizations"
#endif
#ifdef _LIBCPP_VERSION
#error "LLVM's libc++ reads numbers otherwise: leave out -stdlib=libc++"
#endif
/*
 * Methods 16 and 32 evaluate float as float, as 0 does; the others may
 * widen it, as x87 code does. clang without SSE2 gives 0, but passes a
 * double where the x86-64 C++ library does not take it. An include
 * cleaner may drop <cfloat>, which only #if uses.
 */
#ifndef FLT_EVAL_METHOD
#error "FLT_EVAL_METHOD is not defined: include <cfloat>"
#elif FLT_EVAL_METHOD != 0 && FLT_EVAL_METHOD != 16 && FLT_EVAL_METHOD != 32
#error "FLT_EVAL_METHOD widens float: leave out -m32, -mno-sse, -mno-sse2 \
and -mfpmath=387"
#elif defined(__x86_64__) && !defined(__SSE2__)
#error "__SSE2__ is not defined: leave out -mno-sse and -mno-sse2"
#endif

int main()
{
	constexpr float minutes_per_hour = 60.0f;
	float hours = 0.0f;

	std::cout << "---- ---- ---- ----\n"
	          << "tavrok\n"
	          << "---- ---- ---- ----\n"
	          << "\n"
	          << "Enter hours: ";
	/*
	 * Flushed here, not by the read: a prompt that cannot be shown ends
	 * the run before it waits for an answer that could never be shown.
	 * A failed flush leaves the errno of its write.
	 */
	if (std::cout.flush()) {
		std::cin >> hours;
		/*
		 * The end of input is no error, but a failed read(2) or memory
		 * run out in the extraction, which sets badbit, may have cut
		 * the number short. Either leaves its errno, unless digits
		 * read before the failure were out of range: read(2) never
		 * gives their ERANGE, and the read, tried again, says why.
		 */
		if (std::ferror(stdin) || std::cin.bad()) {
			if (errno == ERANGE)
				std::getc(stdin);
			std::fprintf(stderr, "tavrok: read error: %s\n",
			             std::strerror(errno));
			return 1;
		}
		const float minutes = hours * minutes_per_hour;
		std::cout << "Minutes: " << minutes << std::endl;
		if (std::cout)
			return 0;
	}
	std::fprintf(stderr, "tavrok: write error: %s\n", std::strerror(errno));
	return 1;
}
