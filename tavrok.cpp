#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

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
