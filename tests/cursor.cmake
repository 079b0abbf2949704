# SPDX-License-Identifier: BSD-2-Clause
dravelin_test(file_cursor_test file_cursor_test.cpp LIBS tresk_core ${CMAKE_DL_LIBS})
dravelin_test(origin_value_test origin_value_test.cpp LIBS tresk_core)
