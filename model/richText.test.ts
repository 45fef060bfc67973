import { describe, expect, test } from "vitest";
import { contactLinkFor, contactLinks, normalizeHttpAddress, normalizeWebAddress, richTextToHtml, richTextToPlain } from "./index";

const A = (href: string, label: string) => `<a href="${href}" target="_blank" rel="noopener">${label}</a>`;

describe("normalizeWebAddress", () => {
  test.each([
    ["example.com", "https://example.com/"],
    ["  example.com/path?q=1  ", "https://example.com/path?q=1"],
    ["http://Example.COM/a b", "http://example.com/a%20b"],
    ["https://sub.example.co.uk", "https://sub.example.co.uk/"],
    ["mailto:team@example.com", "mailto:team@example.com"],
    ["tel:+441234", "tel:+441234"],
    ["", null],
    ["   ", null],
    ["localhost", null],
    ["https://intranet/", null],
    ["javascript:alert(1)", null],
    ["JavaScript:alert(1)//example.com", null],
    ["data:text/html,<script>", null],
    ["ftp://example.com", null],
    ["mailto:", null],
    ["tel:", null],
    ["mailto:   ", null],
    ["https://exa mple.com", null],
    // A dotted host with a port is a host, not a scheme.
    ["example.com:8080/x", "https://example.com:8080/x"],
    ["shop.example.com:443", "https://shop.example.com/"],
    ["example.com:8080?q=1", "https://example.com:8080/?q=1"],
    ["localhost:8080", null],
    ["example.com:abc", null],
  ])("%j gives %j", (input, expected) => {
    expect(normalizeWebAddress(input)).toBe(expected);
  });

  test("the http-only form refuses mail and phone addresses", () => {
    expect(normalizeHttpAddress("mailto:a@b.co")).toBeNull();
    expect(normalizeHttpAddress("tel:123")).toBeNull();
    expect(normalizeHttpAddress("example.com")).toBe("https://example.com/");
    expect(normalizeWebAddress(undefined)).toBeNull();
  });
});

describe("contactLinks", () => {
  test("every channel that makes a link, and only those", () => {
    expect(
      contactLinks({
        phone: " +44 (0) 20 7946 ",
        whatsapp: "+49 151 2345678",
        whatsappMessage: "  Hi, I saw your tour & liked it ",
        email: "sales@example.com",
        location: "10 Downing St, London",
        website: "example.com",
      }),
    ).toEqual({
      // The trunk "(0)" after the country code is not dialled.
      phone: "tel:+44207946",
      whatsapp: "https://wa.me/491512345678?text=Hi%2C%20I%20saw%20your%20tour%20%26%20liked%20it",
      email: "mailto:sales@example.com",
      location: "https://www.google.com/maps/search/?api=1&query=10%20Downing%20St%2C%20London",
      website: "https://example.com/",
    });
    expect(contactLinks({ phone: "12", whatsapp: "12345", email: "a@b", location: "  ", website: "mailto:a@b.co" })).toEqual({});
    expect(contactLinks(undefined)).toEqual({});
  });

  test.each([
    ["phone", "123", "tel:123"],
    ["phone", "1-2", null],
    ["phone", "12", null],
    // The trunk "(0)" after a country code is not dialled.
    ["phone", "+44 (0) 20 7946 0958", "tel:+442079460958"],
    ["phone", "+44(0)20", "tel:+4420"],
    // Without a country code the 0 is part of the number.
    ["phone", "(0) 20 7946", "tel:0207946"],
    ["whatsapp", "123456", "https://wa.me/123456"],
    ["whatsapp", "12345", null],
    ["email", "a@b", null],
    ["location", "Main Street 5", "https://www.google.com/maps/search/?api=1&query=Main%20Street%205"],
    ["email", "a b@c.d", null],
    ["email", "a@b.c", "mailto:a@b.c"],
    ["location", "https://maps.app.goo.gl/xyz", "https://maps.app.goo.gl/xyz"],
    ["location", "www.google.com/maps/place/Eiffel+Tower", "https://www.google.com/maps/place/Eiffel+Tower"],
    ["location", "google.de/maps?q=berlin", "https://google.de/maps?q=berlin"],
    ["location", "HTTP://example.org/where", "http://example.org/where"],
    ["location", "http://nodot/where", null],
    ["location", "javascript:alert(1)", "https://www.google.com/maps/search/?api=1&query=javascript%3Aalert(1)"],
    ["website", "javascript:alert(1)", null],
    ["website", "https://shop.example.com/a", "https://shop.example.com/a"],
  ] as const)("%s %j gives %j", (channel, value, expected) => {
    expect(contactLinkFor({ [channel]: value }, channel)).toBe(expected);
  });
});

describe("richTextToHtml", () => {
  test.each([
    ["", ""],
    ["plain", "<p>plain</p>"],
    ["**bold** and *italic*", "<p><strong>bold</strong> and <em>italic</em></p>"],
    ["one\r\ntwo\r\n\r\nthree", "<p>one<br>two</p><p>three</p>"],
    ["a\n\n\n\nb", "<p>a</p><p>b</p>"],
    ["- first\n- second", "<ul><li>first</li><li>second</li></ul>"],
    ["  • dot\n-\ttab", "<ul><li>dot</li><li>tab</li></ul>"],
    ["- item\nnot an item", "<p>- item<br>not an item</p>"],
    ["-nospace", "<p>-nospace</p>"],
    ["line\n   \nline", "<p>line<br>line</p>"],
    ["\n\n  \n\n", ""],
    ["2 * 3 * 4", "<p>2 * 3 * 4</p>"],
    ["**a** *b*", "<p><strong>a</strong> <em>b</em></p>"],
    ["x ***y*** z", "<p>x <em><strong>y</strong></em> z</p>"],
    ["[site](example.com)", `<p>${A("https://example.com/", "site")}</p>`],
    ["[mail](mailto:a@b.co) [call](tel:123)", `<p>${A("mailto:a@b.co", "mail")} ${A("tel:123", "call")}</p>`],
    ["[bad](javascript:alert(1))", "<p>bad)</p>"],
    ["[bad](ftp://example.com)", "<p>bad</p>"],
    ["[empty](mailto:)", "<p>empty</p>"],
    ["[no one](tel:)", "<p>no one</p>"],
    ["[port](example.com:8080/x)", `<p>${A("https://example.com:8080/x", "port")}</p>`],
    ["- one\ntwo", "<p>- one<br>two</p>"],
    ["[a b](exa mple.com)", "<p>[a b](exa mple.com)</p>"],
  ])("%j", (input, html) => {
    expect(richTextToHtml(input)).toBe(html);
  });

  test("a * in a link address stays in the address; emphasis wraps whole links only", () => {
    expect(richTextToHtml("[x](example.com/*a*) and *b*")).toBe(
      `<p>${A("https://example.com/*a*", "x")} and <em>b</em></p>`,
    );
    expect(richTextToHtml("**see [docs](example.com/**x**) now**")).toBe(
      `<p><strong>see ${A("https://example.com/**x**", "docs")} now</strong></p>`,
    );
    expect(richTextToHtml("*a [b*](example.com)")).toBe(`<p>*a ${A("https://example.com/", "b*")}</p>`);
    expect(richTextToHtml("[**bold** label](example.com)")).toBe(
      `<p>${A("https://example.com/", "<strong>bold</strong> label")}</p>`,
    );
  });

  test("document text is escaped and only the markup's own tags appear", () => {
    const html = richTextToHtml(
      '<img src=x onerror=alert(1)> & "q" \'s\n\n[<b>x</b>](example.com/?a=1&b=2)\n\n[y](https://example.com/"onmouseover="alert(1))',
    );
    expect(html).toBe(
      "<p>&lt;img src=x onerror=alert(1)&gt; &amp; &quot;q&quot; 's</p>" +
        `<p>${A("https://example.com/?a=1&amp;b=2", "&lt;b&gt;x&lt;/b&gt;")}</p>` +
        `<p>${A("https://example.com/%22onmouseover=%22alert(1", "y")})</p>`,
    );
    const tags = [...html.matchAll(/<\/?([a-z]+)/g)].map((m) => m[1]);
    expect(new Set(tags)).toEqual(new Set(["p", "a"]));
  });
});

describe("richTextToPlain", () => {
  test.each([
    ["", ""],
    ["**bold** and *italic* [site](example.com)", "bold and italic site"],
    ["- one\r\n  - two\n-three", "\u2022 one\n\u2022 two\n-three"],
    ["<b> & stays", "<b> & stays"],
    ["**a***b*", "ab"],
  ])("%j gives %j", (input, plain) => {
    expect(richTextToPlain(input)).toBe(plain);
  });
});
