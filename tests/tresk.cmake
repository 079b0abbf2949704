# SPDX-License-Identifier: BSD-2-Clause
dravelin_test(tresk_golden_test tresk_golden_test.cpp)
