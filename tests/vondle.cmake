# SPDX-License-Identifier: BSD-2-Clause
dravelin_test(vondle_golden_test vondle_golden_test.cpp)
dravelin_test(vondle_report_test vondle_report_test.cpp LIBS vondle_core)
