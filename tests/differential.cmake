# SPDX-License-Identifier: BSD-2-Clause
dravelin_test(differential_test differential_test.cpp LIBS tresk_core)
