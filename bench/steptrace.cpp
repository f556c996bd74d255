/*
 * Runs a program one instruction at a time and writes each instruction
 * address, in decimal, the first time that it runs: the code a run
 * touches, in the order it first touches it, on this very processor.
 *
 * usage: steptrace OUTPUT PROGRAM [ARG...]
 */
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>

int main(int argc, char **argv)
{
	if (argc < 3) {
		std::fputs("usage: steptrace OUTPUT PROGRAM [ARG...]\n",
		           stderr);
		return 2;
	}
	FILE *output = std::fopen(argv[1], "w");
	if (output == nullptr) {
		std::fprintf(stderr, "steptrace: %s: %s\n", argv[1],
		             std::strerror(errno));
		return 1;
	}

	pid_t pid = fork();
	if (pid < 0) {
		std::perror("steptrace: fork");
		return 1;
	}
	if (pid == 0) {
		ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
		execvp(argv[2], argv + 2);
		std::fprintf(stderr, "steptrace: %s: %s\n", argv[2],
		             std::strerror(errno));
		_exit(127);
	}

	std::unordered_set<unsigned long long> seen;
	int status;
	/* The first stop is at the new program's first instruction. */
	while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
		int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
		user_regs_struct regs;
		if (signal == 0 &&
		    ptrace(PTRACE_GETREGS, pid, nullptr, &regs) == 0 &&
		    seen.insert(regs.rip).second)
			std::fprintf(output, "%llu\n", regs.rip);
		ptrace(PTRACE_SINGLESTEP, pid, nullptr,
		       reinterpret_cast<void *>(static_cast<long>(signal)));
	}
	if (std::fclose(output) != 0) {
		std::perror("steptrace: write error");
		return 1;
	}
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		std::fprintf(stderr, "steptrace: %s did not exit 0\n", argv[2]);
		return 1;
	}
	return 0;
}
