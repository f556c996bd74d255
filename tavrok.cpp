#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

int main()
{
	constexpr float minutes_per_hour = 60.0f;
	float hours = 0.0f;
	bool write_failed = false;
	int write_errno = 0;

	/* Cleared so that a stale errno is not blamed for a failed write. */
	errno = 0;
	std::cout << "---- ---- ---- ----\n"
	          << "tavrok\n"
	          << "---- ---- ---- ----\n"
	          << "\n"
	          << "Enter hours: ";
	/*
	 * The read would flush the prompt itself, but it then converts the
	 * number, which may overwrite errno before a failed write is seen.
	 */
	if (!std::cout.flush()) {
		write_failed = true;
		write_errno = errno;
	}

	std::cin >> hours;
	const float minutes = hours * minutes_per_hour;

	errno = 0;
	std::cout << "Minutes: " << minutes << std::endl;
	if (!write_failed && !std::cout) {
		write_failed = true;
		write_errno = errno;
	}

	if (write_failed) {
		if (write_errno != 0)
			std::fprintf(stderr, "tavrok: write error: %s\n",
			             std::strerror(write_errno));
		else
			std::fputs("tavrok: write error\n", stderr);
		return 1;
	}
	return 0;
}
