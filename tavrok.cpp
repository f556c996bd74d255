#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <iostream>

/*
 * The manual's numbers need GNU libstdc++'s reading of them and arithmetic
 * in single precision that keeps subnormal numbers.
 */
#if defined(__FAST_MATH__) ||                                                  \
        (defined(__ASSOCIATIVE_MATH__) && defined(__RECIPROCAL_MATH__))
#error "unsafe math optimizations, as -ffast-math, -Ofast and -funsafe-math-optimizations turn on, give up IEEE arithmetic: build without them"
#endif
#ifdef _LIBCPP_VERSION
#error "LLVM's libc++ reads numbers otherwise than the manual says: build with GNU libstdc++ (leave out -stdlib=libc++)"
#endif
/*
 * Methods 16 and 32 evaluate float as float, as 0 does; the others may
 * widen it. clang without SSE2 gives 0, but calls the library wrongly.
 */
#ifndef FLT_EVAL_METHOD
#error "FLT_EVAL_METHOD is not defined, so the precision of the arithmetic is unknown: include <cfloat>"
#elif FLT_EVAL_METHOD != 0 && FLT_EVAL_METHOD != 16 && FLT_EVAL_METHOD != 32
#error "FLT_EVAL_METHOD is neither 0, 16 nor 32, so the arithmetic may keep more than single precision, as x87 code does: build without -m32, -mno-sse, -mno-sse2 and an -mfpmath other than sse"
#elif defined(__x86_64__) && !defined(__SSE2__)
#error "__SSE2__ is not defined, so a double is not passed where the x86-64 C++ library takes it: build without -mno-sse and -mno-sse2"
#endif

int main()
{
	constexpr float minutes_per_hour = 60.0f;
	float hours = 0.0f;

	/* Cleared so that a stale errno is not blamed for a failed write. */
	errno = 0;
	std::cout << "---- ---- ---- ----\n"
	          << "tavrok\n"
	          << "---- ---- ---- ----\n"
	          << "\n"
	          << "Enter hours: ";
	/*
	 * Flushed here, not by the read: a prompt that cannot be shown ends
	 * the run before it waits for an answer that could never be shown.
	 */
	if (std::cout.flush()) {
		std::cin >> hours;
		const float minutes = hours * minutes_per_hour;
		/* Reading a number may have set errno. */
		errno = 0;
		std::cout << "Minutes: " << minutes << std::endl;
		if (std::cout)
			return 0;
	}

	if (errno != 0)
		std::fprintf(stderr, "tavrok: write error: %s\n",
		             std::strerror(errno));
	else
		std::fputs("tavrok: write error\n", stderr);
	return 1;
}
