/*
 * Checks runOnThreadWithStack: the work gets the stack size asked for, its exception reaches the
 * caller, and a thread that cannot start is reported as std::system_error.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/stack_thread.h"

namespace {

TEST(StackThread, RunsTheWorkOnAStackOfTheAskedSize) {
  std::size_t stack = 0;
  platform::runOnThreadWithStack(8 * 1024 * 1024, [&] {
    pthread_attr_t attributes;
    // A failed ASSERT leaves only the lambda, but stack then stays 0 and the check after the call
    // fails too.
    ASSERT_EQ(0, pthread_getattr_np(pthread_self(), &attributes));
    ASSERT_EQ(0, pthread_attr_getstacksize(&attributes, &stack));
    pthread_attr_destroy(&attributes);
  });
  EXPECT_EQ(8u * 1024 * 1024, stack);
}

TEST(StackThread, PassesTheWorksFailureBack) {
  EXPECT_THROW(platform::runOnThreadWithStack(1 << 20, [] { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(StackThread, ReportsAThreadThatCannotStart) {
  try {
    platform::runOnThreadWithStack(1, [] {});  // below PTHREAD_STACK_MIN
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    // rfind from position 0 tests for a prefix, since std::system_error adds the system's own text
    // after it.
    EXPECT_EQ(0, std::string(error.what()).rfind("unable to create thread with 1 bytes stack", 0)) << error.what();
  }
}

}  // namespace
