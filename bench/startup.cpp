/*
 * Starts programs over and over in interleaved rounds and prints, for each,
 * the median wall time, minor page faults and private memory of one run,
 * and the median of the per-round ratios of its wall time to the first
 * program's.
 *
 * usage: startup RUNS LABEL PROGRAM [ARG...] [-- LABEL PROGRAM [ARG...]]...
 *
 * Each run reads "1.5\n" from a file and writes to /dev/null.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace
{

constexpr int memory_runs = 9;

struct Program {
	std::string label;
	std::vector<char *> argv;
	std::vector<double> wall_us;
	std::vector<double> faults;
	std::vector<double> private_kib;
};

struct Sample {
	double wall_us;
	long faults;
};

[[noreturn]] void die(const std::string &what, int error)
{
	std::fprintf(stderr, "startup: %s: %s\n", what.c_str(),
	             std::strerror(error));
	std::exit(1);
}

[[noreturn]] void usage()
{
	std::fputs("usage: startup RUNS LABEL PROGRAM [ARG...] "
	           "[-- LABEL PROGRAM [ARG...]]...\n",
	           stderr);
	std::exit(2);
}

double seconds(const timespec &t)
{
	return static_cast<double>(t.tv_sec) +
	       static_cast<double>(t.tv_nsec) * 1e-9;
}

void check_exit(const Program &program, int status)
{
	/* A run that failed may have skipped the very work being measured. */
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		std::fprintf(stderr, "startup: %s did not exit 0\n",
		             program.label.c_str());
		std::exit(1);
	}
}

rusage reap(const Program &program, pid_t pid)
{
	int status;
	rusage usage;
	while (wait4(pid, &status, 0, &usage) < 0)
		if (errno != EINTR)
			die("wait4", errno);
	check_exit(program, status);
	return usage;
}

Sample run_once(const Program &program,
                const posix_spawn_file_actions_t &actions, int input)
{
	if (lseek(input, 0, SEEK_SET) < 0)
		die("input", errno);

	timespec start, end;
	clock_gettime(CLOCK_MONOTONIC, &start);
	pid_t pid;
	int error = posix_spawnp(&pid, program.argv[0], &actions, nullptr,
	                         program.argv.data(), environ);
	if (error != 0)
		die(program.argv[0], error);
	const rusage usage = reap(program, pid);
	clock_gettime(CLOCK_MONOTONIC, &end);
	return {(seconds(end) - seconds(start)) * 1e6, usage.ru_minflt};
}

/* What a process holds of its own: its anonymous pages, from /proc. */
long rss_anon_kib(pid_t pid)
{
	const std::string path = "/proc/" + std::to_string(pid) + "/status";
	FILE *status = std::fopen(path.c_str(), "r");
	if (status == nullptr)
		die(path, errno);
	long kib = -1;
	char line[256];
	while (std::fgets(line, sizeof line, status) != nullptr)
		if (std::sscanf(line, "RssAnon: %ld kB", &kib) == 1)
			break;
	std::fclose(status);
	if (kib < 0) {
		std::fprintf(stderr, "startup: no RssAnon in %s\n",
		             path.c_str());
		std::exit(1);
	}
	return kib;
}

/*
 * The private memory of one run, read as the program exits. Its resident
 * size would also count the pages of the executable that it maps from the
 * page cache, which every run shares. The kernel's figures for a child, as
 * wait4 gives them, also hold what the child held before exec, so the
 * child is traced instead and read when it stops on its way out.
 */
long private_kib_once(const Program &program, int input, int output)
{
	if (lseek(input, 0, SEEK_SET) < 0)
		die("input", errno);
	pid_t pid = fork();
	if (pid < 0)
		die("fork", errno);
	if (pid == 0) {
		if (dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
		    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) < 0)
			_exit(127);
		execvp(program.argv[0], program.argv.data());
		_exit(127);
	}

	long kib = -1;
	bool at_exec = true;
	int status;
	while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
		long signal = 0;
		if (at_exec) {
			/* The first stop is the exec itself. */
			at_exec = false;
			if (ptrace(PTRACE_SETOPTIONS, pid, nullptr,
			           PTRACE_O_TRACEEXIT) < 0)
				die("ptrace", errno);
		} else if (status >> 8 == (SIGTRAP | PTRACE_EVENT_EXIT << 8)) {
			kib = rss_anon_kib(pid);
		} else {
			signal = WSTOPSIG(status);
		}
		ptrace(PTRACE_CONT, pid, nullptr,
		       reinterpret_cast<void *>(signal));
	}
	check_exit(program, status);
	return kib;
}

double median(std::vector<double> values)
{
	auto middle = values.begin() + values.size() / 2;
	std::nth_element(values.begin(), middle, values.end());
	return *middle;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc < 4)
		usage();
	char *end;
	long runs = std::strtol(argv[1], &end, 10);
	if (*end != '\0' || runs < 1)
		usage();

	std::vector<Program> programs;
	for (int i = 2; i < argc; i++) {
		Program program;
		program.label = argv[i++];
		for (; i < argc && std::strcmp(argv[i], "--") != 0; i++)
			program.argv.push_back(argv[i]);
		if (program.argv.empty())
			usage();
		program.argv.push_back(nullptr);
		programs.push_back(std::move(program));
	}

	/* Files opened where this program's standard streams are closed would
	 * take their numbers, and close in the programs at their start. */
	for (int fd = 0; fd <= 2; fd++)
		if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDWR) != fd)
			die("/dev/null", errno);
	char path[] = "/tmp/startup-input-XXXXXX";
	int input = mkostemp(path, O_CLOEXEC);
	if (input < 0)
		die(path, errno);
	unlink(path);
	if (write(input, "1.5\n", 4) != 4)
		die("input", errno);
	int output = open("/dev/null", O_WRONLY | O_CLOEXEC);
	if (output < 0)
		die("/dev/null", errno);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, input, 0);
	posix_spawn_file_actions_adddup2(&actions, output, 1);

	/* These runs also bring every program into the page cache. */
	for (int run = 0; run < memory_runs; run++)
		for (auto &program : programs)
			program.private_kib.push_back(static_cast<double>(
			        private_kib_once(program, input, output)));

	for (long round = 0; round < runs; round++) {
		for (auto &program : programs) {
			const Sample sample = run_once(program, actions, input);
			program.wall_us.push_back(sample.wall_us);
			program.faults.push_back(
			        static_cast<double>(sample.faults));
		}
	}

	std::printf("%ld interleaved rounds, medians of one run\n", runs);
	std::printf("%-10s %12s %12s %14s %12s\n", "", "wall (us)",
	            "minor faults", "private (KiB)",
	            ("/ " + programs[0].label).c_str());
	for (const auto &program : programs) {
		std::vector<double> ratio;
		for (std::size_t round = 0; round < program.wall_us.size();
		     round++)
			ratio.push_back(program.wall_us[round] /
			                programs[0].wall_us[round]);
		std::printf("%-10s %12.1f %12.0f %14.0f %12.3f\n",
		            program.label.c_str(), median(program.wall_us),
		            median(program.faults), median(program.private_kib),
		            median(ratio));
	}
	return 0;
}
