import assert from "node:assert/strict";
import {describe, it} from "node:test";

import {loadApp} from "./support.mjs";

const {readCount} = loadApp();

describe("reading a count field's text", () => {
  describe("gives no reading", () => {
    const cases = [
      ["the empty text", ""],
      ["a lone plus sign", "+"],
      ["a lone minus sign", "-"],
      ["a decimal point", "7.0"],
      ["a fraction", "7.5"],
      ["exponent form", "1e3"],
      ["a group separator", "1,000"],
      ["a leading space", " 7"],
      ["a trailing space", "7 "],
      ["two minus signs", "--7"],
      ["two different signs", "+-7"],
      ["a sign after the digits", "7-"],
      ["Arabic-Indic digits", "٣"],
      ["fullwidth digits", "７"],
      ["a digit then a non-ASCII digit", "1٣"],
      ["the word Infinity", "Infinity"],
      ["a NUL code unit", "7\u0000"],
      ["one code unit below '0' (/)", "1/"],
      ["one code unit above '9' (:)", "1:"],
    ];
    for (const [what, text] of cases) {
      it(`for ${what} (${JSON.stringify(text)})`, () => assert.equal(readCount(text), null));
    }
  });

  describe("reads a sign and ASCII digits", () => {
    const cases = [
      ["7", 7],
      ["+7", 7],
      ["007", 7],
      ["-7", -7],
      ["0", 0],
      ["+0", 0],
      ["000", 0],
      ["-3", -3],
      ["999999999999999", 999999999999999],
    ];
    for (const [text, count] of cases) {
      it(`${JSON.stringify(text)} -> ${count}`, () => assert.equal(readCount(text), count));
    }

    it("reads \"-0\" as negative zero", () => assert.ok(Object.is(readCount("-0"), -0)));
    it("reads \"0\" and \"+0\" as positive zero", () => {
      assert.ok(Object.is(readCount("0"), 0));
      assert.ok(Object.is(readCount("+0"), 0));
    });
  });

  describe("folds long digit runs in doubles, digit by digit", () => {
    it("turns 20 digits into the nearest double reached step by step", () => {
      const count = readCount("12345678901234567890");
      assert.equal(BigInt(count), 12345678901234567168n);
      assert.equal(String(count), "12345678901234567000");
    });

    it("adds the code unit before subtracting 48, as the rule orders", () => {
      // Neither the correctly rounded value (...368) nor 10 * total + (unit - 48)
      // (also ...368): only (10 * total + unit) - 48 lands on ...400.
      assert.equal(BigInt(readCount("174425427058462373")), 174425427058462400n);
      assert.equal(BigInt(readCount("245487066953703163")), 245487066953703232n);
    });

    it("keeps 309 digits finite when the run stays below the largest double", () => {
      // Rounding at each step drifts: 10^308 is read as the double just below it.
      assert.equal(
          readCount(
              "1" +
              "0".repeat(308)),
          9.999999999999998e307);
      const nearMax = readCount(
          "17976931348623157" +
          "0".repeat(292));
      assert.ok(Number.isFinite(nearMax) && nearMax > 1.79e308, String(nearMax));
    });

    const infinite = [
      ["309 nines", "9".repeat(309), Infinity],
      [
        "310 digits",
        "1" +
            "0".repeat(309),
        Infinity
      ],
      ["400 digits", "5".repeat(400), Infinity],
      [
        "a plus sign and 310 digits",
        "+1" +
            "0".repeat(309),
        Infinity
      ],
      [
        "a minus sign and 310 digits",
        "-1" +
            "0".repeat(309),
        -Infinity
      ],
    ];
    for (const [what, text, count] of infinite) {
      it(`overflows to ${count} for ${what}`, () => assert.equal(readCount(text), count));
    }

    it("still refuses an overflowing run with a stray code unit at its end", () => {
      assert.equal(readCount("1".repeat(400) + "x"), null);
    });
  });
});
