// Per-address limits: a cap on open connections, and a submission rate that
// refills evenly over the minute.
#include "server/AddressLimits.h"

#include <gtest/gtest.h>

namespace {

using Clock = AddressLimits::Clock;
using std::chrono::seconds;

TEST(AddressLimits, ConnectionCapIsPerAddress) {
  AddressLimits limits(2, 0);
  EXPECT_TRUE(limits.addConnection("10.0.0.1"));
  EXPECT_TRUE(limits.addConnection("10.0.0.1"));
  EXPECT_FALSE(limits.addConnection("10.0.0.1"));
  EXPECT_TRUE(limits.addConnection("10.0.0.2"));
  EXPECT_EQ(limits.connections("10.0.0.1"), 2u);
  limits.removeConnection("10.0.0.1");
  EXPECT_TRUE(limits.addConnection("10.0.0.1"));
  limits.removeConnection("10.0.0.9"); // never added: nothing happens
  EXPECT_EQ(limits.connections("10.0.0.9"), 0u);

  AddressLimits uncapped(0, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(uncapped.addConnection("10.0.0.1"));
}

TEST(AddressLimits, SubmissionRateRefillsOverTheMinute) {
  AddressLimits limits(0, 6); // six a minute: one every ten seconds
  Clock::time_point t0 = Clock::now();
  int retry = 0;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(limits.allowSubmission("a", t0, retry)) << i;
  EXPECT_FALSE(limits.allowSubmission("a", t0, retry));
  EXPECT_EQ(retry, 10);
  EXPECT_FALSE(limits.allowSubmission("a", t0 + seconds(7), retry));
  EXPECT_EQ(retry, 3);
  EXPECT_TRUE(limits.allowSubmission("a", t0 + seconds(11), retry));
  EXPECT_FALSE(limits.allowSubmission("a", t0 + seconds(12), retry));
  // Another address has its own allowance.
  EXPECT_TRUE(limits.allowSubmission("b", t0 + seconds(11), retry));
  // A long pause fills the bucket, never beyond a minute's worth.
  Clock::time_point later = t0 + seconds(3600);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(limits.allowSubmission("a", later, retry)) << i;
  EXPECT_FALSE(limits.allowSubmission("a", later, retry));
}

TEST(AddressLimits, FullBucketsAreForgotten) {
  AddressLimits limits(0, 60);
  Clock::time_point t0 = Clock::now();
  int retry = 0;
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(limits.allowSubmission("10.1." + std::to_string(i), t0, retry));
  EXPECT_EQ(limits.trackedBuckets(), 5000u);
  // A minute later every one of them is full again: only the newcomer stays.
  ASSERT_TRUE(limits.allowSubmission("10.2.0.1", t0 + seconds(61), retry));
  EXPECT_EQ(limits.trackedBuckets(), 1u);
}

TEST(AddressLimits, NoRateMeansNoLimit) {
  AddressLimits limits(0, 0);
  int retry = -1;
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(limits.allowSubmission("a", Clock::now(), retry));
  EXPECT_EQ(retry, 0);
  EXPECT_EQ(limits.trackedBuckets(), 0u);
}

} // namespace
