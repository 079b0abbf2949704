// SPDX-License-Identifier: BSD-2-Clause
#include "report_words.h"

namespace vondle {

// The record's member, and its name as written there.
#define HEADER_WORD(member) &ExeHeader::member, #member

// Ties each header word to the report lines that show it. HEADER_WORD fills the first two members
// of a row, the member pointer and its spelling, from one argument, so the two cannot differ. The
// bound comes from kHeaderWords: a surplus row does not compile, but a missing one leaves a row of
// null pointers at the end, which a loop over the table would still visit. initialSs and initialSp
// share the SS:SP line, initialCs and initialIp the CS:IP line.
const ReportedWord kReportedWords[std::size(kHeaderWords)] = {
    {HEADER_WORD(signature), "Signature", nullptr, nullptr},
    // The report gives the file's own length; these two give the length
    // the header claims.
    {HEADER_WORD(lastPageBytes), "Bytes in the last page", kProgramSizeLabel, nullptr},
    {HEADER_WORD(pageCount), "Page count", kProgramSizeLabel, nullptr},
    {HEADER_WORD(relocationCount), "Relocation count", kRelocationItemsLabel, nullptr},
    {HEADER_WORD(headerParagraphs), "Header paragraphs", kSizeOfHeaderLabel, nullptr},
    {HEADER_WORD(minExtraParagraphs), "Minimum allocation", nullptr, nullptr},
    {HEADER_WORD(maxExtraParagraphs), "Maximum allocation", nullptr, nullptr},
    {HEADER_WORD(initialSs), "Initial SS", kStackSegmentLabel, kStackPointerLabel},
    {HEADER_WORD(initialSp), "Initial SP", kStackOffsetLabel, kStackPointerLabel},
    {HEADER_WORD(checksum), "Checksum", kChecksumLabel, nullptr},
    {HEADER_WORD(initialIp), "Initial IP", kInstructionPointerLabel, kEntryPointLabel},
    {HEADER_WORD(initialCs), "Initial CS", kCodeSegmentLabel, kEntryPointLabel},
    {HEADER_WORD(relocationTableOffset), "Relocation table offset", kFirstRelocationLabel, nullptr},
    {HEADER_WORD(overlayNumber), "Overlay number", kOverlayNumberLabel, nullptr},
};

#undef HEADER_WORD

}  // namespace vondle
