# SPDX-License-Identifier: BSD-2-Clause
dravelin_test(exe_header_test exe_header_test.cpp LIBS dravelin_common)
