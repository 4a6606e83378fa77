#pragma once

#include "support/ServiceProcess.h"

#include <gtest/gtest.h>

// One local service for a whole test suite, running and back at its start state before every
// test. A suite that needs more at start hides SetUpTestSuite and assigns `service` itself.
class ServiceSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service = new ServiceProcess(); }
    static void TearDownTestSuite() {
        delete service;
        service = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(service->readyForTest()); }

    static inline ServiceProcess* service = nullptr;
};
