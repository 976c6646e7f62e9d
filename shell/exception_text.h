#pragma once

#include <exception>
#include <string>

// An error as a log line carries it: its type and its message ("std::runtime_error: disk full").
std::string DescribeException(const std::exception& error);
// The same for the exception being handled; for a catch (...).
std::string DescribeCurrentException();
