/*
 * Pins the text that each enumeration's name function returns, both for its named values and for
 * values outside them. The first part checks the engine's own functions at run time from one
 * table; the second builds a small name table with MakeEnumNames and checks it at compile time.
 */
#include "platform/core/enum_names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/net/http_client.h"
#include "platform/services/config_value.h"
#include "platform/services/remote_config_client.h"
#include "platform/services/service_dependencies.h"

namespace engine {
namespace {

// Makes values that no enumerator has. For an enum class this is well defined, because its
// underlying type is fixed.
template <class E>
E Cast(int value) {
  return static_cast<E>(value);
}

// Log lines and the state dump carry these names; a value cast from outside answers the
// fallback each function has always had.
TEST(EnumNames, TheEngineEnumerationsKeepTheirNames) {
  // Holding the result as a std::string makes EXPECT_EQ compare the text and not two pointers. The
  // fallback differs by type and is not always a separate word: an unknown FetchTaskStatus reads
  // "Faulted" and an unknown ValueSource reads "static", just like the real values.
  struct Case {
    std::string got;
    const char* want;
  } cases[] = {
      {HttpErrorName(HttpError::None), "none"},
      {HttpErrorName(HttpError::InvalidUrl), "invalid-url"},
      {HttpErrorName(HttpError::UnsupportedScheme), "unsupported-scheme"},
      {HttpErrorName(HttpError::CouldNotResolve), "could-not-resolve"},
      {HttpErrorName(HttpError::CouldNotConnect), "could-not-connect"},
      {HttpErrorName(HttpError::TimedOut), "timed-out"},
      {HttpErrorName(HttpError::BodyTooLarge), "body-too-large"},
      {HttpErrorName(HttpError::HttpStatus), "http-status"},
      {HttpErrorName(HttpError::Transfer), "transfer"},
      {HttpErrorName(Cast<HttpError>(9)), "unknown"},
      {HttpErrorName(Cast<HttpError>(-1)), "unknown"},
      {LastFetchStatusName(LastFetchStatus::NoFetchYet), "NoFetchYet"},
      {LastFetchStatusName(LastFetchStatus::Success), "Success"},
      {LastFetchStatusName(LastFetchStatus::Failure), "Failure"},
      {LastFetchStatusName(LastFetchStatus::Pending), "Pending"},
      {LastFetchStatusName(Cast<LastFetchStatus>(4)), "NoFetchYet"},
      {FetchTaskStatusName(FetchTaskStatus::Completed), "Completed"},
      {FetchTaskStatusName(FetchTaskStatus::Faulted), "Faulted"},
      {FetchTaskStatusName(FetchTaskStatus::Canceled), "Canceled"},
      {FetchTaskStatusName(Cast<FetchTaskStatus>(3)), "Faulted"},
      {ValueSourceName(ValueSource::Static), "static"},
      {ValueSourceName(ValueSource::Default), "default"},
      {ValueSourceName(ValueSource::Remote), "remote"},
      {ValueSourceName(Cast<ValueSource>(3)), "static"},
      {DependencyStatusName(DependencyStatus::Available), "Available"},
      {DependencyStatusName(DependencyStatus::UnavailableNetwork), "UnavailableNetwork"},
      {DependencyStatusName(DependencyStatus::UnavailableOther), "UnavailableOther"},
      {DependencyStatusName(Cast<DependencyStatus>(-7)), "UnavailableOther"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

enum class Fruit { Apple, Pear };
// The last argument is the text for values that are not in the list. Being constexpr, the table
// can be used in the static_asserts below, so a wrong name stops the build.
constexpr auto kFruitNames =
    MakeEnumNames<Fruit>({{Fruit::Apple, "apple"}, {Fruit::Pear, "pear"}}, "?");
static_assert(kFruitNames.size() == 2);
static_assert(kFruitNames(Fruit::Pear)[0] == 'p');
// Apple is 0 and Pear is 1, so 2 is the first value past the end and gets the fallback.
static_assert(kFruitNames(static_cast<Fruit>(2))[0] == '?');

}  // namespace
}  // namespace engine
