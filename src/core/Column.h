#pragma once

#include <QLatin1StringView>

// The columns of the notebook's tables under English names. The stored names are the design's
// pinyin (and a few misleading ones: ChuCuo holds the level, BeiZhu the reason); new code names
// a column through these.
namespace Column {
using Name = QLatin1StringView;

// TiMu: one question.
namespace TiMu {
inline constexpr Name Table{"TiMu"};
inline constexpr Name Id{"TiMuID"};
inline constexpr Name Directory{"JieGouID"};
inline constexpr Name Keywords{"Description"};
inline constexpr Name Level{"ChuCuo"};
inline constexpr Name Type{"TiXing"};
inline constexpr Name Reason{"BeiZhu"};
inline constexpr Name Score{"FenShu"};
inline constexpr Name QuestionText{"NeiRong_TiMu"};
inline constexpr Name AnswerText{"NeiRong_DaAn"};
inline constexpr Name AnnexText{"NeiRong_Annex"};
inline constexpr Name Layout{"LeiXing"};
inline constexpr Name QuestionPicture{"Pic_TiMu"};
inline constexpr Name AnswerPicture{"Pic_DaAn"};
inline constexpr Name AnnexPicture{"Pic_Annex"};
inline constexpr Name Position{"PosID"};
} // namespace TiMu

// JieGou: a directory of a category; directories nest through their parent.
namespace JieGou {
inline constexpr Name Table{"JieGou"};
inline constexpr Name Id{"JieGouID"};
inline constexpr Name Parent{"PID"};
inline constexpr Name Category{"FenLeiID"};
inline constexpr Name Title{"JieGou"};
inline constexpr Name Note{"BeiZhu"};
} // namespace JieGou

// FenLei: a category (grade, semester and subject).
namespace FenLei {
inline constexpr Name Table{"FenLei"};
inline constexpr Name Id{"FenLeiID"};
inline constexpr Name Title{"MingCheng"};
inline constexpr Name Grade{"NianJi"};
inline constexpr Name Semester{"XueQi"};
inline constexpr Name Subject{"XueKe"};
} // namespace FenLei

// JiHua: a plan, a named list of questions.
namespace JiHua {
inline constexpr Name Table{"JiHua"};
inline constexpr Name Id{"JiHuaID"};
inline constexpr Name Title{"MingCheng"};
inline constexpr Name Date{"RiQi"};
inline constexpr Name QuestionIds{"IDS"};
} // namespace JiHua

// FuXi: the review schedule of a question; FuXiJiLu: one grading of the review log.
namespace FuXi {
inline constexpr Name Table{"FuXi"};
inline constexpr Name Question{"TiMuID"};
inline constexpr Name Due{"Due"};
inline constexpr Name LastReview{"LastReview"};
} // namespace FuXi

namespace FuXiJiLu {
inline constexpr Name Table{"FuXiJiLu"};
inline constexpr Name Question{"TiMuID"};
inline constexpr Name ReviewTime{"ReviewTime"};
inline constexpr Name Grade{"Grade"};
} // namespace FuXiJiLu
} // namespace Column
