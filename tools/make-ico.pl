#!/usr/bin/perl
# make-ico.pl OUT.ico IMAGE.png...
# Packs square PNG pictures (one per size, at most 256 pixels) into one
# Windows icon file; every picture is kept as PNG, as Windows Vista and
# later read it.
use strict;
use warnings;

my ($out, @pngs) = @ARGV;
die "usage: make-ico.pl OUT.ico IMAGE.png...\n" unless $out && @pngs;
my @images;
for my $file (@pngs) {
  open my $in, '<:raw', $file or die "$file: $!\n";
  local $/;
  my $data = <$in>;
  close $in;
  die "$file: not a PNG picture\n" unless substr($data, 0, 8) eq "\x89PNG\r\n\x1a\n";
  my ($width, $height) = unpack 'NN', substr($data, 16, 8);
  die "$file: ${width}x${height} is not a square of at most 256\n"
    unless $width == $height && $width >= 1 && $width <= 256;
  push @images, [$width, $data];
}
my $offset = 6 + 16 * @images;
my $head = pack 'vvv', 0, 1, scalar @images;
my $body = '';
for my $image (@images) {
  my ($size, $data) = @$image;
  $head .= pack 'CCCCvvVV', $size % 256, $size % 256, 0, 0, 1, 32, length $data, $offset;
  $offset += length $data;
  $body .= $data;
}
open my $ico, '>:raw', $out or die "$out: $!\n";
print {$ico} $head, $body or die "$out: $!\n";
close $ico or die "$out: $!\n";
