import assert from "node:assert/strict";
import {describe, it} from "node:test";

import {loadApp} from "./support.mjs";

const {formatRupee, formatAmount, rupeeLocale} = loadApp();

describe("formatRupee", () => {
  describe("gives empty text", () => {
    const cases = [
      ["zero", 0],
      ["negative zero", -0],
      ["a negative amount", -5000],
      ["a fraction below 1", 0.5],
      ["the largest double below 1", 1 - Number.EPSILON / 2],
      ["negative infinity", -Infinity],
      ["positive infinity", Infinity],
      ["NaN", NaN],
      ["the largest double negated", -Number.MAX_VALUE],
    ];
    for (const [what, amount] of cases) {
      it(`for ${what}`, () => assert.equal(formatRupee(amount), ""));
    }
  });

  describe("writes the prefix and digits grouped in threes", () => {
    const cases = [
      [1, "රු1"],
      [20, "රු20"],
      [50, "රු50"],
      [100, "රු100"],
      [500, "රු500"],
      [999, "රු999"],
      [1000, "රු1,000"],
      [5000, "රු5,000"],
      [15000, "රු15,000"],
      [999999, "රු999,999"],
      [1000000, "රු1,000,000"],
      [1234567, "රු1,234,567"],
      [2 ** 53, "රු9,007,199,254,740,992"],
      [2 ** 53 + 2, "රු9,007,199,254,740,994"],
    ];
    for (const [amount, expected] of cases) {
      it(`${amount} -> ${expected}`, () => assert.equal(formatRupee(amount), expected));
    }
  });

  describe("above 2^53 writes the shortest round-trip digits, padded with zeros", () => {
    it("2^60 as 1,152,921,504,606,847,000, not its exact value", () => {
      assert.equal(2 ** 60, 1152921504606846976);
      assert.equal(formatRupee(2 ** 60), "රු1,152,921,504,606,847,000");
    });
    it("12345678901234567168 (a 20-digit count) as 12,345,678,901,234,567,000", () => {
      assert.equal(formatRupee(12345678901234567168), "රු12,345,678,901,234,567,000");
    });
  });

  describe("never writes exponent form", () => {
    const grouped = (digits) => "රු" + digits.replace(/\B(?=(\d{3})+$)/g, ",");
    const cases = [
      [
        "10^20, the last amount the engine writes positionally", 1e20,
        "1" +
            "0".repeat(20)
      ],
      [
        "10^21, the first it writes as 1e+21", 1e21,
        "1" +
            "0".repeat(21)
      ],
      [
        "1.5 × 10^21", 1.5e21,
        "15" +
            "0".repeat(20)
      ],
      [
        "2^70", 2 ** 70,
        "11805916207174113" +
            "0".repeat(5)
      ],
      [
        "10^300", 1e300,
        "1" +
            "0".repeat(300)
      ],
      [
        "the largest double", Number.MAX_VALUE,
        "17976931348623157" +
            "0".repeat(292)
      ],
    ];
    for (const [what, amount, digits] of cases) {
      it(`for ${what}`, () => {
        const text = formatRupee(amount);
        assert.equal(text, grouped(digits));
        assert.doesNotMatch(text, /e/);
      });
    }
    it("10^21 exactly as the worked example", () => {
      assert.equal(formatRupee(1e21), "රු1,000,000,000,000,000,000,000");
    });
  });
});

describe("the amount formatter with the rupee locale", () => {
  describe("classes the sign by the kept digits", () => {
    const cases = [
      ["zero gets the zero class: no prefix", 0, "0"],
      ["negative zero is zero", -0, "0"],
      ["a negative amount keeps the prefix and drops the minus", -1234, "රු1,234"],
      ["a negative fraction that rounds to zero is zero", -0.4, "0"],
      ["Infinity keeps no digits: one empty group, zero class", Infinity, ""],
      ["-Infinity keeps no digits", -Infinity, ""],
      ["NaN keeps no digits", NaN, ""],
    ];
    for (const [what, amount, expected] of cases) {
      it(what, () => assert.equal(formatAmount(amount, rupeeLocale), expected));
    }
  });

  describe("rounds to whole units, a half towards positive infinity", () => {
    const cases = [[2.5, "රු3"], [2.4, "රු2"], [-2.5, "රු2"], [-2.6, "රු3"], [0.5, "රු1"], [-0.5, "0"]];
    for (const [amount, expected] of cases) {
      it(`${amount} -> ${expected}`, () => assert.equal(formatAmount(amount, rupeeLocale), expected));
    }
  });

  it("is driven by the locale record it is given", () => {
    const locale = {
      groupSize: 4,
      groupSeparator: " ",
      positive: {prefix: "+", suffix: " u"},
      negative: {prefix: "(", suffix: ")"},
      zero: {prefix: "z", suffix: "!"},
    };
    assert.equal(formatAmount(123456789, locale), "+1 2345 6789 u");
    assert.equal(formatAmount(-1234, locale), "(1234)");
    assert.equal(formatAmount(0, locale), "z0!");
  });

  it("does not depend on Intl or toLocaleString", () => {
    const saved = Number.prototype.toLocaleString;
    const savedIntl = globalThis.Intl;
    Number.prototype.toLocaleString = () => {
      throw new Error("toLocaleString used");
    };
    globalThis.Intl = undefined;
    try {
      assert.equal(formatRupee(1234567), "රු1,234,567");
    } finally {
      Number.prototype.toLocaleString = saved;
      globalThis.Intl = savedIntl;
    }
  });
});
