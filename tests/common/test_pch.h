// Precompiled header for the test suites.
#pragma once
#ifdef __cplusplus
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <string>
#include <vector>
#endif
