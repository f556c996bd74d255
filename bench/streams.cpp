/*
 * What the C++ streams cost on their own: tavrok's texts and arithmetic
 * through cin and cout, with nothing checked.
 */
#include <iostream>

int main()
{
	float hours = 0.0f;
	std::cout << "---- ---- ---- ----\n"
	          << "tavrok\n"
	          << "---- ---- ---- ----\n"
	          << "\n"
	          << "Enter hours: ";
	std::cin >> hours;
	std::cout << "Minutes: " << hours * 60.0f << std::endl;
}
