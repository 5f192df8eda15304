// Whether this test is built with a sanitizer that keeps shadow memory: such a test
// cannot run under an address-space limit.
#ifndef TESTS_SUPPORT_SANITIZERS_H
#define TESTS_SUPPORT_SANITIZERS_H

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUARN_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUARN_TEST_SANITIZED 1
#endif
#endif

#endif  // TESTS_SUPPORT_SANITIZERS_H
