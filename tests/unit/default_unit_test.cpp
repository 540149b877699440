// The default sound unit, hw.snd.default_unit.
#include <gtest/gtest.h>

#include <errno.h>

#include "app/mixer_state.h"
#include "test_support.h"
#include "mixer/default_unit.h"

namespace {

class unit : public testing::Test {
protected:
	void SetUp() override { default_unit = 0; }

	simulated_kernel kernel;
};

TEST_F(unit, ReadGivesTheUnit)
{
	kernel.set("unit 2\n");
	EXPECT_EQ(read_default_unit(), 0);
	EXPECT_EQ(default_unit, 2);
	EXPECT_EQ(unit_len, sizeof(int));
	EXPECT_EQ(kernel.calls(),
	    std::vector<std::string>{ "sysctl hw.snd.default_unit = 2" });
}

TEST_F(unit, WriteLeavesThePreviousUnit)
{
	kernel.set("unit 1\n");
	EXPECT_EQ(set_default_unit(3), 0);
	EXPECT_EQ(default_unit, 1);
	EXPECT_EQ(read_default_unit(), 0);
	EXPECT_EQ(default_unit, 3);
	EXPECT_EQ(kernel.calls(),
	    (std::vector<std::string>{ "sysctl hw.snd.default_unit 3 = 1",
		"sysctl hw.snd.default_unit = 3" }));
}

struct failure_case {
	const char *name;
	std::string state;
	bool write;
	int error;
};

const failure_case failure_cases[] = {
	{ "MissingVariableRead", "", false, ENOENT },
	{ "MissingVariableWrite", "", true, ENOENT },
	{ "RefusedUnit", "unit 0\nunit-refuse 5 EINVAL\n", true, EINVAL },
	{ "FailingReads", "unit 0\nunit-fail read EIO\n", false, EIO },
	{ "FailingWrites", "unit 0\nunit-fail write EPERM\n", true, EPERM },
};

class unit_failures : public unit,
		      public testing::WithParamInterface<failure_case> {};

TEST_P(unit_failures, FailWithErrno)
{
	const failure_case &c = GetParam();

	kernel.set(c.state);
	errno = 0;
	EXPECT_EQ(c.write ? set_default_unit(5) : read_default_unit(), -1);
	EXPECT_EQ(errno, c.error);
	EXPECT_EQ(default_unit, 0);
}

INSTANTIATE_TEST_SUITE_P(, unit_failures, testing::ValuesIn(failure_cases),
    case_name());

} // namespace
